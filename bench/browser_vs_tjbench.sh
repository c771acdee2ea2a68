#!/bin/sh
# Sets one recordings-browser cell's thumbnail (bench/browser_bench.cpp: read the start of the
# hour file, find its first picture, decode it at 1/8, fit it into the cell) beside tjbench's
# bare decode of the same picture at 1/8, and prints milliseconds per cell and the ratio
# ours / tjbench (the cost of the read and the drawing on top of the decode).
#
#   bench/browser_vs_tjbench.sh [path/to/browser_bench]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/bench/bench/browser_bench}
data=$root/testdata/bench
benchtime=${BENCHTIME:-2}

command -v tjbench >/dev/null || { echo "tjbench missing (Debian package libjpeg-turbo-progs)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }

ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
VDL_SOURCE_DIR=$root "$bench" --benchmark_filter='BM_CellThumbnail' \
    --benchmark_min_time="$benchtime" --benchmark_format=json >"$ours"

printf '%-10s %12s %12s %8s\n' picture "cell ms" "tjbench ms" ratio
for pic in 640x480:0 1920x1080:1; do
    size=${pic%%:*}
    index=${pic##*:}
    fps=$(cd /tmp && tjbench "$data/testsrc2-$size.jpg" -fastdct -fastupsample -nowrite -scale 1/8 \
              -benchtime "$benchtime" -warmup 0.5 | sed -n 's/.*Frame rate: *\([0-9.]*\).*/\1/p' | head -n 1)
    /usr/bin/python3 - "$ours" "$index" "$fps" "$size" <<'PY'
import json, sys
path, index, fps, size = sys.argv[1:]
run = next(r for r in json.load(open(path))["benchmarks"] if r["name"] == f"BM_CellThumbnail/{index}")
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
ours_ms = run["real_time"] * unit
tj_ms = 1000.0 / float(fps)
print(f"{size:<10} {ours_ms:12.3f} {tj_ms:12.3f} {ours_ms / tj_ms:8.2f}")
PY
done
