#!/bin/sh
# The player's playback tick on a 1080p .mjpg beside libjpeg-turbo's tjbench decoding the same
# picture (the floor: a tick cannot be cheaper than its decode), and the slave's seek in a 1 GB
# hour file beside a full ReadTimestamp pass, and .fmpg playback through vdlmread beside
# `ffmpeg -i <stream> -f null -` on the same stream. Prints milliseconds, frames per second and
# the ratios.
#
#   bench/player_floors.sh [path/to/player_bench]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/bench/bench/player_bench}
file=$root/testdata/bench/testsrc2-1920x1080.jpg
command -v tjbench >/dev/null || { echo "tjbench missing (Debian package libjpeg-turbo-progs)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no benchmark program at $bench" >&2; exit 1; }

ours=$(mktemp)
trap 'rm -f "$ours"' EXIT
VDL_SOURCE_DIR=$root QT_QPA_PLATFORM=offscreen "$bench" --benchmark_format=json >"$ours"
fps=$(cd /tmp && tjbench "$file" -nowrite -benchtime 2 -warmup 0.5 |
          sed -n 's/.*Frame rate: *\([0-9.]*\).*/\1/p' | head -n 1)
/usr/bin/python3 - "$ours" "$fps" <<'PY'
import json, sys
# Names may carry a suffix ("/iterations:3").
runs = {r["name"].split("/")[0]: r for r in json.load(open(sys.argv[1]))["benchmarks"]}
# The ffmpeg floor runs twice: its own thread count (/0) and vdlmread's two (/2).
ffmpeg = {r["name"].split("/")[1]: r["fps"] for r in json.load(open(sys.argv[1]))["benchmarks"]
          if r["name"].startswith("BM_FfmpegNull720p/")}
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
ms = lambda n: runs[n]["real_time"] * unit[runs[n]["time_unit"]]
tj = 1000.0 / float(sys.argv[2])
print(f"1080p tick        {ms('BM_PlayerTick1080p'):8.2f} ms   tjbench decode {tj:8.2f} ms   ratio {ms('BM_PlayerTick1080p') / tj:5.2f}")
print(f"our decode        {ms('BM_DecodeFloor'):8.2f} ms   tjbench decode {tj:8.2f} ms   ratio {ms('BM_DecodeFloor') / tj:5.2f}")
print(f"slave seek (1 GB) {ms('BM_SlaveSeek1GB'):8.2f} ms   full scan {ms('BM_FullTimestampScan1GB'):8.2f} ms   ratio {ms('BM_SlaveSeek1GB') / ms('BM_FullTimestampScan1GB'):7.4f}")
ours = runs["BM_PlayerFmpg720p"]["fps"]
print(f".fmpg 720p play   {ours:8.1f} fps  ffmpeg -f null {ffmpeg['0']:8.1f} fps  ratio {ours / ffmpeg['0']:5.2f}")
print(f"                  {'':12}  ffmpeg -threads 2 {ffmpeg['2']:5.1f} fps  ratio {ours / ffmpeg['2']:5.2f}")
PY
