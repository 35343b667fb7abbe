#!/usr/bin/env python3
"""A photo library listed as the saver lists it at start, against
`find | sort` on the same tree in the same run: FOLDERS folders of PICTURES
pictures each (empty files: listing never opens them). Prints the median
times, their ratio and the saver's peak memory; with --check, fails when the
ratio or the memory is over its limit, or when the saver lists other than
every picture.
  listing.py folders HEADLESS [...]: a settings file with one entry per folder
  listing.py tree IMAGESAVER [...]: the native saver given the library's top
      folder, a tree of years and trips, each trip with a hidden thumbnails
      folder the show leaves out
Options: [--folders 100] [--pictures 1000] [--runs 3] [--check]"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("kind", choices=("folders", "tree"))
parser.add_argument("program")
parser.add_argument("--folders", type=int, default=100)
parser.add_argument("--pictures", type=int, default=1000)
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--check", action="store_true")
parser.add_argument("--max-ratio", type=float, default=2.0)
parser.add_argument("--max-mb", type=float, default=64.0)
args = parser.parse_args()


def make_library(library):
    folders = []
    for f in range(args.folders):
        if args.kind == "tree":
            folder = os.path.join(library, f"{2000 + f // 12}", f"{f % 12 + 1:02d} Trip")
            thumbnails = os.path.join(folder, ".thumbnails")
            os.makedirs(thumbnails)
            for p in range(10):
                open(os.path.join(thumbnails, f"t{p}.jpg"), "wb").close()
        else:
            folder = os.path.join(library, f"{2000 + f // 12} - {f % 12 + 1:02d} Trip")
            os.makedirs(folder)
        for p in range(args.pictures):
            # Mostly JPEG, some of the other formats, mixed case as cameras write them.
            ext = ("JPG", "jpg", "JPG", "png", "heic", "gif")[p % 6]
            open(os.path.join(folder, f"IMG_{f:03d}{p:05d}.{ext}"), "wb").close()
        folders.append(folder)
    return folders


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


work = tempfile.mkdtemp(prefix="imagesaver-listing-")
try:
    library = os.path.join(work, "Photos")
    folders = make_library(library)
    if args.kind == "tree":
        show = [args.program, "--dump-settings", library]
        what = "folders of a tree"
    else:
        saver = os.path.join(work, "Library")
        with open(saver + ".002", "w", newline="\r\n") as out:
            out.write("[Pictures]\n" + "".join(folder + "/=1\n" for folder in folders))
        show = [args.program, "--program", saver + ".scr", "--dump-settings"]
        what = "folders"

    find = []
    listed = []
    peak_kb = 0
    for _ in range(args.runs):
        find.append(timed(["sh", "-c", f"find '{library}' -type f | sort"]))
        listed.append(timed(show))
        peak_kb = max(peak_kb, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
    out = subprocess.run(show, check=True, capture_output=True, text=True).stdout
    count = sum(1 for line in out.splitlines() if line.startswith("PictureList["))
    pictures = args.folders * args.pictures
    find_s, listed_s = statistics.median(find), statistics.median(listed)
    ratio = listed_s / find_s
    print(f"{args.kind} listing: {pictures} pictures in {args.folders} {what}: find|sort {find_s:.3f} s, "
          f"saver {listed_s:.3f} s, ratio {ratio:.2f} (limit {args.max_ratio}), "
          f"peak {peak_kb / 1024:.1f} MB (limit {args.max_mb:.0f}), {count} listed")
    if count != pictures:
        print(f"{args.kind} listing: {count} pictures listed, {pictures} expected")
        sys.exit(1)
    if args.check and (ratio > args.max_ratio or peak_kb / 1024 > args.max_mb):
        sys.exit(1)
finally:
    shutil.rmtree(work)
