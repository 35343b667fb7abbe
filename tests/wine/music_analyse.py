#!/usr/bin/env python3
"""Checks a recording of the music against the playing program's log.

  music_analyse.py RECORDING.raw LOG FIRST_HZ SECOND_HZ

RECORDING is 8 kHz mono signed 16-bit little-endian (parec on the sink's
monitor); LOG holds music_play's "start"/"stop"/"end" lines, the tracks
alternating between a FIRST_HZ tone and a SECOND_HZ tone. Prints what it
heard and exits non-zero when the tracks do not follow each other, or when
the last track sounds more than a second longer than it played before the
stop. The recording and the program have no common clock, so the stop is
measured from the last track's own start: what is measured is the delay of
the silence after the stop less the delay of the sound after the start.
"""
import math
import struct
import sys

RATE = 8000
WINDOW = 400  # 50 ms


def goertzel(samples, freq):
    k = 2 * math.cos(2 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def main():
    raw, log, f1, f2 = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
    data = open(raw, "rb").read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    labels = []
    for i in range(0, len(samples) - WINDOW + 1, WINDOW):
        w = samples[i:i + WINDOW]
        rms = math.sqrt(sum(x * x for x in w) / WINDOW)
        if rms < 500:
            labels.append("-")
        else:
            labels.append("A" if goertzel(w, f1) > goertzel(w, f2) else "B")
    print("heard (50 ms each):", "".join(labels))

    events = [line.split(None, 2) for line in open(log) if line.strip()]
    starts = [int(e[1]) for e in events if e[0] == "start"]
    stops = [int(e[1]) for e in events if e[0] == "stop"]
    failures = []
    if not starts or not stops:
        print("FAIL: the log has no start or no stop")
        return 1
    stop = stops[0]
    if any(t > stop for t in starts):
        failures.append("a track started after the stop")

    # Runs of one sound; a run of one or two windows is an edge, not a track.
    runs = []
    for l in labels:
        if runs and runs[-1][0] == l:
            runs[-1][1] += 1
        else:
            runs.append([l, 1])
    runs = [r for r in runs if r[1] >= 3 or r[0] == "-"]
    print("runs:", " ".join("%s%d" % (r[0], r[1] * 50) for r in runs))
    sounds = [r for r in runs if r[0] != "-"]
    merged = []
    for r in sounds:
        if merged and merged[-1][0] == r[0]:
            merged[-1][1] += r[1]
        else:
            merged.append(list(r))
    order = [r[0] for r in merged]
    expected = ["A", "B"] * 8
    if order != expected[: len(order)]:
        failures.append("the tracks did not alternate A, B, A...: %s" % order)
    if len(order) != len(starts):
        failures.append("%d tracks started but %d were heard" % (len(starts), len(order)))
    inner_gaps = [r[1] * 50 for r in runs[1:-1] if r[0] == "-"]
    if runs and runs[0][0] == "-":
        inner_gaps = [r[1] * 50 for r in runs[1:] if r[0] == "-"][:-1]
    if inner_gaps:
        print("longest silence between tracks: %d ms" % max(inner_gaps))
        if max(inner_gaps) > 3000:
            failures.append("a silence of %d ms between tracks" % max(inner_gaps))

    if merged:
        played = stop - starts[-1]
        heard = merged[-1][1] * 50
        print("last track: played %d ms before the stop, heard %d ms (%+d ms)" % (played, heard, heard - played))
        if heard > played + 1000:
            failures.append("the last track sounded %d ms past the stop" % (heard - played))
        trailing = runs[-1][1] * 50 if runs[-1][0] == "-" else 0
        if trailing < 1000:
            failures.append("only %d ms of silence recorded after the music" % trailing)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
