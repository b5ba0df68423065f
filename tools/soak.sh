#!/usr/bin/env bash
# A long headless run: resident memory and open file descriptors, sampled by the player at each
# ride's end, must not grow after the first ride.
# usage: [RIDES=30] [PLAYER=build/default/app/waspparty] [KEEP=DIR] tools/soak.sh [player options]
# Fails (exit 1) when the player fails, when the open files at any later ride exceed ride 1's
# (fewer are only noted: idle connections to the in-process service close on their own timers),
# when the live heap at any later ride exceeds ride 1's by 4 MiB,
# or when memory grows steadily: the mean of the last third of the rides exceeds the mean of
# rides 2..N/3+1 by more than 10% and by more than 20 MiB. Ride 1 is left out of the baseline
# (caches and the software renderer warm up), and one noisy ride cannot move a mean of a third
# of the run that far.
set -euo pipefail
cd "$(dirname "$0")/.."
rides=${RIDES:-30}
player=${PLAYER:-build/default/app/waspparty}
if [[ ! -x $player ]]; then
    echo "soak: no player at $player (build it first)" >&2
    exit 2
fi
if [[ -n ${KEEP:-} ]]; then
    work=$KEEP
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
echo "soak: $rides rides with $player into $work"
start=$(date +%s)
rc=0
# LP_NUM_THREADS=0: the software renderer draws on the player's thread, so the heap sample does
# not catch its worker threads' scene memory (some 35 MiB, alive or not by the machine's load).
LP_NUM_THREADS=0 "$player" --headless --rides "$rides" --width 160 --height 90 --frame-every 1000 \
    --max-seconds $((rides * 600)) --out "$work/out" --data-dir "$work/data" "$@" \
    >"$work/stdout.log" 2>"$work/stderr.log" || rc=$?
wall=$(($(date +%s) - start))
if [[ $rc -ne 0 ]]; then
    echo "soak: the player ended with $rc after ${wall} s; its last lines:" >&2
    tail -n 20 "$work/stderr.log" >&2
    exit 1
fi
python3 - "$work/out/summary.json" "$rides" "$wall" <<'PY'
import json, sys

summary = json.load(open(sys.argv[1]))
rides, wall = int(sys.argv[2]), int(sys.argv[3])
samples = summary.get("rideSamples", [])
print(f"{'ride':>4}  {'RSS MiB':>8}  {'open files':>10}")
for s in samples:
    print(f"{s['ride']:>4}  {s['residentMiB']:>8.1f}  {s['openFiles']:>10}")
faults = []
if len(samples) != rides:
    faults.append(f"{len(samples)} ride samples for {rides} rides")
if samples:
    first = samples[0]["openFiles"]
    more = [f"ride {s['ride']}: {s['openFiles']}" for s in samples[1:] if s["openFiles"] > first]
    fewer = [f"ride {s['ride']}: {s['openFiles']}" for s in samples[1:] if s["openFiles"] < first]
    if more:
        faults.append(f"open files above ride 1's {first}: " + ", ".join(more))
    if fewer:
        print(f"note: fewer open files than ride 1's {first} (an idle service connection "
              "closed): " + ", ".join(fewer))
    rss = [s["residentMiB"] for s in samples]
    print(f"RSS ride 1 {rss[0]:.1f} MiB, last {rss[-1]:.1f} MiB, min {min(rss):.1f}, "
          f"max {max(rss):.1f}; peak {summary.get('peakMemoryMiB', 0):.1f} MiB; "
          f"{wall} s wall, exit {summary.get('exitReason')}")
    if len(rss) >= 3:
        third = max(1, len(rss) // 3)
        base = sum(rss[1:1 + third]) / third
        tail = sum(rss[-third:]) / third
        later = rss[1:]
        n = len(later)
        mean_x = (n - 1) / 2
        mean_y = sum(later) / n
        var = sum((i - mean_x) ** 2 for i in range(n))
        slope = sum((i - mean_x) * (y - mean_y) for i, y in enumerate(later)) / var if var else 0
        print(f"RSS mean of rides 2..{1 + third}: {base:.1f} MiB; of the last {third}: "
              f"{tail:.1f} MiB ({tail - base:+.1f} MiB); slope after ride 1 {slope:+.2f} MiB/ride")
        if tail > base * 1.10 and tail - base > 20:
            faults.append(f"RSS grows: {base:.1f} -> {tail:.1f} MiB")
    # The live heap holds within a fraction of a MiB from ride to ride; more is a leak.
    heap = [s.get("heapMiB") for s in samples]
    if heap and all(h is not None for h in heap):
        print(f"heap ride 1 {heap[0]:.1f} MiB, last {heap[-1]:.1f} MiB, max {max(heap):.1f}")
        grown = [f"ride {s['ride']}: {s['heapMiB']:.1f}" for s in samples[1:]
                 if s["heapMiB"] > heap[0] + 4.0]
        if grown:
            faults.append(f"live heap above ride 1's {heap[0]:.1f} MiB + 4: " + ", ".join(grown))
for f in faults:
    print("soak: FAIL:", f)
print("soak: ok" if not faults else "soak: failed")
sys.exit(1 if faults else 0)
PY
