#!/usr/bin/env bash
# CPU per camera: 16 type-0 cameras on local ffmpeg motion-JPEG servers (640x480, 10 frames
# per second; a still scene of colour bars, or testsrc2 with SCENE=moving), our station
# (bench/camera_bench, BM_Cameras: real acquisition threads and frame road, Qt main loop
# serving the hand-offs and the kick) in each recording mode of MODES (254 records on motion,
# 0 records every frame) against the `motion` daemon (Debian package) watching 16 servers of
# the same kind with its own motion detection on and every output off (no pictures, movies,
# web control or stream).
#
# They run one after the other, ROUNDS times, alternating, each over a 20 s window after its
# warm-up, pinned to CORES, with the ffmpeg servers of both on FEED_CORES (default 0-5); the
# servers are separate processes and are not counted for either. Prints each round and the medians, and the ratio
# ours / motion per mode.
#
# Then 256 cameras at 10 frames per second on the two cores of CORES
# (bench/manycameras_bench under taskset): frames recorded against frames served, and the
# station's CPU per frame beside the quarter-size decode of the same pictures alone.
#
#   bench/cameras.sh [build-dir]        (default build/bench; build the bench preset first)
#   ROUNDS=5 bench/cameras.sh
#   MODES=0 bench/cameras.sh            (only recording every frame)
#   CORES=2,3 bench/cameras.sh          (default 6,7)
#   MANY=0 bench/cameras.sh             (without the 256-camera run)
#
# Needs ffmpeg; installs the `motion` package with apt-get when it is missing and it can
# (root), else measures only our side and says so.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/bench}
bench=$build/bench/camera_bench
rounds=${ROUNDS:-3}
modes=${MODES:-254 0}
cores=${CORES:-6,7}
scene=${SCENE:-still}
if [ "$scene" = still ]; then source=smptebars=size=640x480:rate=10
else source=testsrc2=size=640x480:rate=10; fi
pin=(taskset -c "$cores")
# The ffmpeg servers that feed either side run on other cores: they are not measured.
feed_cores=${FEED_CORES:-0-5}
window=20  # BM_Cameras' window
cams=16
py=/usr/bin/python3

[ -x "$bench" ] || { echo "no $bench: build the bench preset first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing" >&2; exit 1; }

have_motion=1
if ! command -v motion >/dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "installing the motion package for the comparison..." >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y motion >/dev/null 2>&1 || true
    fi
    command -v motion >/dev/null || {
        have_motion=0
        echo "SKIP motion side: the 'motion' package is not installed and could not be" >&2
    }
fi

work=$(mktemp -d /tmp/vdl-cameras-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    $py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}
# utime + stime of a process in seconds
cpu_of() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print ($12 + $13) / hz }' "/proc/$1/stat"
}

# One run of the station in mode $1: prints cpu_pct_per_cam fps_total and the main thread's
# figures.
run_ours() {
    VDL_BENCH_SCENE=$scene VDL_BENCH_FEED_CORES=$feed_cores "${pin[@]}" "$bench" \
        --benchmark_filter="BM_Cameras/cams:$cams/mode:$1/ms:20000" \
        --benchmark_format=json 2>/dev/null >"$work/ours.json"
    $py - "$work/ours.json" <<'EOF'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    print("error", b.get("error_message")); sys.exit(1)
print(f'{b["cpu_pct_per_cam"]:.2f} {b["fps_total"]:.1f} {b["main_cpu_us_per_frame"]:.1f} '
      f'{b["serve_us_per_frame"]:.1f} {b["probe_p50_us"]:.0f} {b["probe_p99_us"]:.0f} '
      f'{b.get("switches_per_frame", 0):.1f} {b.get("main_allocs_per_frame", -1):.2f}')
EOF
}

# One run of motion: prints cpu_pct_per_cam and how many stream connections it made.
run_motion() {
    local dir=$work/motion
    rm -rf "$dir"; mkdir -p "$dir/out"
    local server_pids=()
    cat >"$dir/motion.conf" <<EOF
daemon off
setup_mode off
log_file $dir/motion.log
log_level 6
target_dir $dir/out
webcontrol_port 0
stream_port 0
picture_output off
movie_output off
snapshot_interval 0
timelapse_interval 0
emulate_motion off
EOF
    for i in $(seq 1 $cams); do
        local port; port=$(free_port)
        # motion opens the stream more than once and `-listen 1` serves one client: a fresh
        # server follows each connection (at most 20, within the run's time).
        setsid bash -c "end=\$((SECONDS + $window + 60)); n=0
            while [ \$SECONDS -lt \$end ] && [ \$n -lt 20 ]; do
                taskset -c $feed_cores ffmpeg -hide_banner -loglevel error -re -f lavfi -t $((window + 60)) \
                    -i $source -f mpjpeg -listen 1 \
                    http://127.0.0.1:$port/ </dev/null >/dev/null 2>&1
                n=\$((n + 1))
            done" &
        server_pids+=($!); pids+=($!)
        cat >"$dir/cam$i.conf" <<EOF
camera_id $i
netcam_url http://127.0.0.1:$port/
width 640
height 480
framerate 10
threshold 1500
EOF
        echo "camera $dir/cam$i.conf" >>"$dir/motion.conf"
    done
    sleep 1.5
    "${pin[@]}" motion -n -c "$dir/motion.conf" </dev/null >"$dir/stdout.log" 2>&1 &
    local mp=$!; pids+=($mp)
    sleep 8
    kill -0 "$mp" 2>/dev/null || { echo "error motion exited"; return 1; }
    local c0 t0 c1 t1
    c0=$(cpu_of "$mp"); t0=$(date +%s.%N)
    sleep "$window"
    c1=$(cpu_of "$mp"); t1=$(date +%s.%N)
    kill "$mp" 2>/dev/null; wait "$mp" 2>/dev/null || true
    # Each server loop is a process group of its own (setsid): end it with its ffmpeg.
    for p in "${server_pids[@]}"; do kill -- "-$p" 2>/dev/null || true; done
    for p in "${server_pids[@]}"; do wait "$p" 2>/dev/null || true; done
    local connected
    connected=$(grep -c "netcam_rtsp_connect: norm: Camera .* connected" "$dir/motion.log" || true)
    awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v n=$cams -v k="$connected" \
        'BEGIN{printf "%.2f %d\n", (c1 - c0) / (t1 - t0) / n * 100, k}'
}

median() { sort -g | awk '{a[NR]=$1} END{print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "machine: $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg) (shared); on cores $cores; scene $scene"
declare -A ours
theirs=()
for r in $(seq 1 "$rounds"); do
    for mode in $modes; do
        if ! o=$(run_ours "$mode"); then
            echo "round $r ours mode $mode: $o"
            continue
        fi
        ours[$mode]+="$(echo "$o" | cut -d' ' -f1) "
        echo "round $r ours mode $mode: cpu%/cam fps_total main_us/frame serve_us/frame probe_p50_us probe_p99_us switches/frame main_allocs/frame = $o"
    done
    if [ $have_motion = 1 ]; then
        m=$(run_motion); theirs+=("$(echo "$m" | cut -d' ' -f1)")
        echo "round $r motion: cpu%/cam connections = $m"
    fi
done
mm=
if [ $have_motion = 1 ]; then
    mm=$(printf '%s\n' "${theirs[@]}" | median)
    echo "median motion: $mm % of one CPU per camera"
fi
for mode in $modes; do
    mo=$(printf '%s\n' ${ours[$mode]} | median)
    echo "median ours mode $mode: $mo % of one CPU per camera"
    [ -n "$mm" ] && awk -v a="$mo" -v b="$mm" -v m="$mode" \
        'BEGIN{printf "ratio ours/motion mode %s: %.2f\n", m, a / b}'
done

many=$build/bench/manycameras_bench
if [ "${MANY:-1}" != 0 ] && [ -x "$many" ] && command -v taskset >/dev/null; then
    "${pin[@]}" "$many" --benchmark_format=json 2>/dev/null >"$work/many.json"
    $py - "$work/many.json" <<'EOF'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    print("256 cameras: error", b.get("error_message")); sys.exit(0)
print(f'256 cameras on 2 cores: served {b["served"]:.0f} recorded {b["recorded"]:.0f} '
      f'({b["recorded_pct"]:.1f} %) at {b.get("cores_used", 0):.2f} cores, '
      f'{b["cpu_ms_per_frame"]:.3f} ms CPU per frame against '
      f'{b["floor_ms_per_frame"]:.3f} ms for the quarter-size decode alone')
EOF
fi
