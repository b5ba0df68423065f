#!/usr/bin/env bash
# Wall time of one headless ride against its game time, and the run's peak memory.
# usage: tools/measure_ride.sh [extra player options]   (run after `make build`)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build/default/app/waspparty --headless --width 960 --height 540 --frame-every 1000 \
    --data-dir "$out/data" --out "$out/run" "$@" 2>/dev/null
python3 - "$out/run/summary.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
print(f"game {s['gameSeconds']:.1f} s in {s['wallSeconds']:.1f} s wall: "
      f"{s['framesRendered'] / s['wallSeconds']:.0f} frames per second at 960x540, "
      f"{s['gameSeconds'] / s['wallSeconds']:.2f}x real time, peak memory {s['peakMemoryMiB']:.0f} MiB, "
      f"exit: {s['exitReason']}")
PY
