#!/usr/bin/env python3
"""Paired ratios of a benchmark against its anchor on a loaded machine.

Each run starts the benchmark program once and times the path and the anchor
in interleaved rounds (Google Benchmark's random interleaving); the run's
ratio is the median of its rounds' path / anchor times. The runs' ratios, their
median and their spread are printed. A benchmark is named as the program
reports it, e.g. "ProxiedLoopback/real_time/threads:8".

  bench/pairedratios.py build/default/bin/wireob_bench \
      BM_CWireObjectCdrWrite BM_OrbMarshalFloor --runs 10
"""

import argparse
import json
import re
import statistics
import subprocess
import sys


def run_once(program, path, anchor, rounds, min_time, extra):
    names = "|".join(re.escape(name) for name in (path, anchor))
    command = [program, "--benchmark_filter=^(%s)$" % names, "--benchmark_format=json",
               "--benchmark_repetitions=%d" % rounds, "--benchmark_enable_random_interleaving=true",
               "--benchmark_min_time=%g" % min_time] + extra
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = {path: {}, anchor: {}}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        name = entry["run_name"] if "run_name" in entry else entry["name"]
        if name in times:
            times[name][entry.get("repetition_index", 0)] = entry["real_time"]
    paired = sorted(set(times[path]) & set(times[anchor]))
    if not paired:
        raise SystemExit("no paired rounds of %s and %s" % (path, anchor))
    return statistics.median(times[path][i] / times[anchor][i] for i in paired)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("path")
    parser.add_argument("anchor")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per round and benchmark")
    parser.add_argument("extra", nargs="*", help="more arguments for the program (after --)")
    args = parser.parse_args()
    ratios = []
    for run in range(args.runs):
        ratios.append(run_once(args.program, args.path, args.anchor, args.rounds, args.min_time, args.extra))
        print("run %2d: %.3f" % (run + 1, ratios[-1]), flush=True)
    print("%s / %s over %d runs: median %.3f, spread %.3f-%.3f" %
          (args.path, args.anchor, len(ratios), statistics.median(ratios), min(ratios), max(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
