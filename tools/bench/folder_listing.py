#!/usr/bin/env python3
"""A photo library listed as the saver lists it at start, against `find | sort`
on the same tree in the same run: FOLDERS folders of PICTURES pictures each
(empty files: listing never opens them), one settings entry per folder.
Prints the median times, their ratio and the saver's peak memory; with
--check, fails when the ratio or the memory is over its limit.
  folder_listing.py HEADLESS [--folders 100] [--pictures 1000] [--runs 3] [--check]"""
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
parser.add_argument("headless")
parser.add_argument("--folders", type=int, default=100)
parser.add_argument("--pictures", type=int, default=1000)
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--check", action="store_true")
parser.add_argument("--max-ratio", type=float, default=2.0)
parser.add_argument("--max-mb", type=float, default=64.0)
args = parser.parse_args()

work = tempfile.mkdtemp(prefix="imagesaver-listing-")
try:
    library = os.path.join(work, "Photos")
    entries = []
    for f in range(args.folders):
        folder = os.path.join(library, f"{2000 + f // 12} - {f % 12 + 1:02d} Trip")
        os.makedirs(folder)
        for p in range(args.pictures):
            # Mostly JPEG, some of the other formats, mixed case as cameras write them.
            ext = ("JPG", "jpg", "JPG", "png", "heic", "gif")[p % 6]
            open(os.path.join(folder, f"IMG_{f:03d}{p:05d}.{ext}"), "wb").close()
        entries.append(folder + "/=1")
    saver = os.path.join(work, "Library")
    with open(saver + ".002", "w", newline="\r\n") as out:
        out.write("[Pictures]\n" + "\n".join(entries) + "\n")

    def timed(command):
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start

    find = [timed(f"find '{library}' -type f | sort") for _ in range(args.runs)]
    listed = []
    peak_kb = 0
    for _ in range(args.runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        listed.append(timed(f"'{args.headless}' --program '{saver}.scr' --dump-settings"))
        peak_kb = max(peak_kb, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
    out = subprocess.run([args.headless, "--program", saver + ".scr", "--dump-settings"], check=True,
                         capture_output=True, text=True).stdout
    count = sum(1 for line in out.splitlines() if line.startswith("PictureList["))
    pictures = args.folders * args.pictures
    find_s, listed_s = statistics.median(find), statistics.median(listed)
    ratio = listed_s / find_s
    print(f"folder listing: {pictures} pictures in {args.folders} folders: find|sort {find_s:.3f} s, "
          f"saver {listed_s:.3f} s, ratio {ratio:.2f} (limit {args.max_ratio}), "
          f"peak {peak_kb / 1024:.1f} MB (limit {args.max_mb:.0f}), {count} listed")
    if count != pictures:
        print(f"folder listing: {count} pictures listed, {pictures} expected")
        sys.exit(1)
    if args.check and (ratio > args.max_ratio or peak_kb / 1024 > args.max_mb):
        sys.exit(1)
finally:
    shutil.rmtree(work)
