#!/usr/bin/env bash
# Prints 32 when this machine runs 32-bit Wine, else 64. Some kernels are built
# without 32-bit program support; 32-bit Wine cannot start there at all.
if timeout 20 /usr/lib/wine/wineserver32 --version >/dev/null 2>&1 && ! grep -q qemu-i386 /proc/sys/fs/binfmt_misc/* 2>/dev/null; then
  echo 32
else
  echo 64
fi
