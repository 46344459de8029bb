#!/usr/bin/env python3
"""The makespan of a band search's shards on W workers, simulated from
measured shard times.

  bench/shard_makespan.py SHARDS_DIR [W ...]

SHARDS_DIR is the --shards folder of a run with --threads 1: its one worker
walks the shards in visit order (shard n - 1 first, shard 0 last) and writes
each as it ends, so the time between one shard file's modification and the
one before it is that shard's walk. Each W workers then take the shards in
visit order from one queue, each the next as it is free; the makespan is
given against the ideal (the total over W) and with a dispatch cost per
shard (a round trip to rank 0, as treatplan-mpi's ranks make one).
"""
import heapq
import os
import re
import sys


def shard_times(folder):
    inputs = os.stat(os.path.join(folder, "inputs.txt")).st_mtime_ns
    shards = []
    for name in os.listdir(folder):
        m = re.fullmatch(r"shard-(\d+)\.txt", name)
        if m:
            shards.append((int(m.group(1)), os.stat(os.path.join(folder, name)).st_mtime_ns))
    shards.sort(key=lambda s: -s[0])  # visit order
    times, last = [], inputs
    for _, mtime in shards:
        times.append(max(0, mtime - last) / 1e9)
        last = mtime
    return times


def makespan(times, workers, dispatch=0.0):
    free = [0.0] * workers
    heapq.heapify(free)
    for t in times:
        start = heapq.heappop(free)
        heapq.heappush(free, start + dispatch + t)
    return max(free)


def main():
    times = shard_times(sys.argv[1])
    total = sum(times)
    mean = total / len(times)
    print(f"{len(times)} shards, {total:.1f} s in all, mean {mean * 1e3:.2f} ms, largest {max(times) / mean:.1f} x the mean,"
          f" {sum(1 for t in times if t < mean / 100)} below 1 % of it")
    for w in [int(a) for a in sys.argv[2:]] or [15, 64, 512]:
        ideal = total / w
        print(f"{w:4d} workers: makespan {makespan(times, w):8.2f} s, {makespan(times, w) / ideal:.3f} of the ideal;"
              f" with 0.2 ms a dispatch {makespan(times, w, 0.0002) / ideal:.3f}")


if __name__ == "__main__":
    main()
