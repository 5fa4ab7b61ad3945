#!/usr/bin/env python3
"""Ratios of the contenders of each case in Google Benchmark JSON output.

Benchmarks are named "case:contender"; the library is the contender "zorv".
For every other contender of a case the ratio is its time over the library's
(above 1: the library is faster), taken per repetition (the i-th run of each,
which random interleaving spreads over the whole run) and reported as the
median with the lowest and highest. Given the output of several runs (of the
same benchmark), the ratio is the median of the runs' medians, each run's
median listed beside it. Cases with a goal say whether it holds.

    ratios.py [--markdown] FILE.json...
"""
import json
import re
import statistics
import sys

# (case pattern, contender, goal on time(contender) / time(zorv), what it says)
GOALS = [
    (r"^keyless \d+ bit (256x256|640x480)$", "memcpy", 0.85, ">= 0.85 of memcpy"),
    (r"^keyless ", "sdl", 1.0, ">= SDL_BlitSurface"),
    (r"^keyed (half-key|mostly opaque) \d+ bit \d+x\d+$", "sdl_rle", 1.2, ">= 1.2 of SDL with RLE"),
    (r"^keyed half-key \d+ bit 16x16$", "sdl", 1.0, ">= SDL without RLE"),
    (r"^keyed ", "floor", None, "reference: memcpy of the opaque runs, packed"),
    (r"^keyed changed ", "base", 1.0, ">= the baseline (no slower than before)"),
    (r"^load ", "sdl", 1.0, ">= SDL_LoadBMP + SDL_ConvertSurfaceFormat"),
    (r"^load ", "floor", None, "reference: the floor (read + one copy)"),
    (r"^load 1024x1024 onto (16|24|32) bit$", "cleared_floor", 0.85,
     ">= 0.85 of the floor with the clearing a new surface needs"),
    (r"^frame ", "sdl", 2.5, ">= 2.5 of SDL's frame"),
    (r"^frame ", "floor", 1 / 1.2, "within 1.2x of the floor (memcpy of rows and runs)"),
    (r"^screenshot ", "sdl", 1.0, ">= SDL_SaveBMP"),
    (r"^wav load 10 MB$", "floor", 1 / 1.1, "<= 1.1x the floor (read + one copy)"),
]


def goal_for(case, contender):
    for pattern, who, goal, text in GOALS:
        if who == contender and re.search(pattern, case):
            return goal, text
    return None, "reference"


def collect(paths):
    times = {}  # case -> contender -> {repetition: seconds}
    order = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or ":" not in b["run_name"]:
                continue
            case, contender = b["run_name"].rsplit(":", 1)
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            if case not in times:
                order.append(case)
            reps = times.setdefault(case, {}).setdefault(contender, {})
            reps[(path, b.get("repetition_index", 0))] = b["real_time"] * scale
    return order, times


def fmt_time(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, unit)
    return "%.3g ns" % (seconds / 1e-9)


def main(argv):
    markdown = "--markdown" in argv
    paths = [a for a in argv if a != "--markdown"]
    order, times = collect(paths)
    rows = []
    failed = 0
    for case in sorted(order):
        by = times[case]
        if "zorv" not in by:
            continue
        mine = by["zorv"]
        for contender, theirs in by.items():
            if contender == "zorv":
                continue
            pairs = [theirs[k] / mine[k] for k in mine if k in theirs]
            if not pairs:
                continue
            runs = []
            for path in dict.fromkeys(k[0] for k in mine):
                of_run = [theirs[k] / mine[k] for k in mine if k in theirs and k[0] == path]
                if of_run:
                    runs.append(statistics.median(of_run))
            ratio = statistics.median(runs)
            goal, text = goal_for(case, contender)
            holds = "" if goal is None else ("yes" if ratio >= goal else "**no**")
            failed += goal is not None and ratio < goal
            each = " / ".join("%.2f" % r for r in runs) if len(runs) > 1 else ""
            rows.append((case, contender, fmt_time(statistics.median(mine.values())),
                         fmt_time(statistics.median(theirs.values())), ratio, each, min(pairs), max(pairs),
                         len(pairs), text, holds))
    if markdown:
        print("| case | other | zorv | other's time | ratio | each run | spread | n | goal | holds |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for r in rows:
            print("| %s | %s | %s | %s | %.2f | %s | %.2f-%.2f | %d | %s | %s |" % r)
    else:
        for r in rows:
            print("%-44s %-8s zorv %9s other %9s ratio %5.2f [%s] (%.2f-%.2f, n=%d) %s %s" % r)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
