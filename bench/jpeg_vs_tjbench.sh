#!/bin/sh
# Sets our JPEG decoder (bench/jpeg_bench.cpp) beside libjpeg-turbo's own tjbench on the same
# files, both with the fast integer transform and plain upsampling, at every decode size, and
# prints milliseconds per frame and the ratio ours / tjbench (1.00 = no overhead of ours).
#
#   bench/jpeg_vs_tjbench.sh [path/to/jpeg_bench]
#
# Build jpeg_bench first: cmake --preset bench -B build/images-rel &&
#   cmake --build build/images-rel --target jpeg_bench
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/images-rel/bench/jpeg_bench}
data=$root/testdata/bench
benchtime=${BENCHTIME:-2}

command -v tjbench >/dev/null || { echo "tjbench missing (Debian package libjpeg-turbo-progs)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }

ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
VDL_SOURCE_DIR=$root "$bench" --benchmark_filter='BM_DecodeJpeg/.*/0$' \
    --benchmark_min_time="$benchtime" --benchmark_format=json >"$ours"

printf '%-10s %-5s %12s %12s %8s\n' picture scale "ours ms" "tjbench ms" ratio
for pic in 640x480:0 1920x1080:1; do
    size=${pic%%:*}
    index=${pic##*:}
    file=$data/testsrc2-$size.jpg
    for denom in 1 2 4 8; do
        # tjbench writes nothing with -nowrite; it runs in a scratch folder all the same.
        fps=$(cd /tmp && tjbench "$file" -fastdct -fastupsample -nowrite -scale "1/$denom" \
                  -benchtime "$benchtime" -warmup 0.5 | sed -n 's/.*Frame rate: *\([0-9.]*\).*/\1/p' | head -n 1)
        /usr/bin/python3 - "$ours" "$index" "$denom" "$fps" "$size" <<'EOF'
import json, sys
path, index, denom, fps, size = sys.argv[1:]
runs = json.load(open(path))["benchmarks"]
name = f"BM_DecodeJpeg/{index}/{denom}/0"
run = next(r for r in runs if r["name"] == name)
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
ours_ms = run["real_time"] * unit
tj_ms = 1000.0 / float(fps)
print(f"{size:<10} 1/{denom:<3} {ours_ms:12.3f} {tj_ms:12.3f} {ours_ms / tj_ms:8.2f}")
EOF
    done
done
