#!/usr/bin/env bash
# Fails when a file of the portable core (src/ outside src/platform/) includes
# an operating-system header.
src=${1:-$(dirname "$0")/../src}
hits=$(grep -rnE '#\s*include\s*[<"](windows|winbase|winuser|wingdi|winreg|mmsystem|shellapi|shlobj|objbase|commctrl|X11/[^>"]*|unistd|pthread|dlfcn|sys/[^>"]*|fcntl|dirent|termios|signal)\.h[>"]' \
  "$src" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' | grep -v "^$src/platform/")
if [ -n "$hits" ]; then
  echo "The portable core includes an operating-system header; move that code into a port:" >&2
  echo "$hits" >&2
  exit 1
fi
exit 0
