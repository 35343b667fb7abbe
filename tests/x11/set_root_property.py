#!/usr/bin/env python3
# set_root_property.py NAME FILE: sets the root window's property NAME to the
# bytes of FILE (type CARDINAL, 8-bit), as a colour manager sets
# _ICC_PROFILE; an empty FILE name deletes it. xprop cannot: it writes at
# most 64 items.
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

name, path = sys.argv[1], sys.argv[2]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
root = x.XDefaultRootWindow(display)
atom = x.XInternAtom(display, name.encode(), 0)
if path:
    data = open(path, "rb").read()
    x.XChangeProperty(display, root, atom, x.XInternAtom(display, b"CARDINAL", 0), 8, 0, data, len(data))
else:
    x.XDeleteProperty(display, root, atom)
# Closing sends what is queued; the property stays with the root window.
x.XCloseDisplay(display)
