#!/usr/bin/python3
"""What one HD stream camera costs the whole station, on the real program beside ffmpeg.

The clip: 1920x1080 H.264 at 15 fps, about 4 Mbit/s of moving content (ffmpeg's testsrc2,
main profile, a key frame every 2 s: the clip bench/streams_bench makes), served in real time
by the stream tests' GStreamer RTSP server (engine/tests/peers/rtsp_server.py, no encoding on
the server side).

The station (bin/vardolin, offscreen platform, -AUTOKÄYNNISTYS, a fresh home and registry)
has that one camera, recording every frame, as the current camera in the live view (the window
really paints each frame), and runs pinned to one core. In the same run, pinned to another core,
`ffmpeg -threads 1` decodes the same stream into nothing. Both are measured over the same
WINDOW seconds, starting SETTLE seconds after the station painted its first picture: the
station's user + system time from /proc/<pid>/stat, ffmpeg's from wait4. Prints each round,
the medians and the ratio station / ffmpeg.

Camera types (TYPES, default "23,6"): 23 is the RTSP getter; 6 is a Vivotek control reading
the same stream (its picture road).

  bench/hdcamera.py [build-dir]          (default build/bench; build the bench preset)
  ROUNDS=3 WINDOW=12 TYPES=23 CORES=2,3 bench/hdcamera.py

Runs on 127.0.0.1 only; every wait is bounded.
"""
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import station_times as st

HERE = os.path.dirname(os.path.abspath(__file__))
ROUNDS = int(os.environ.get("ROUNDS", "3"))
WINDOW = float(os.environ.get("WINDOW", "12"))
SETTLE = float(os.environ.get("SETTLE", "3"))
TYPES = [int(t) for t in os.environ.get("TYPES", "23,6").split(",")]
CORES = [int(c) for c in os.environ.get("CORES", "2,3").split(",")]
FPS = 15


def pin(pid, core):
    """Every thread of the process onto one core (threads started later inherit it)."""
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            os.sched_setaffinity(int(tid), {core})
        except OSError:
            pass


def camera_spec(server, camera_type):
    if camera_type == 6:
        # A control reads the stream by the address its path names.
        return "%d/%s@6" % (server.port, server.url)
    return "%d/test@%d" % (server.port, camera_type)


def one_round(work, camera_type):
    root = tempfile.mkdtemp(dir=work)
    env = st.station_env(root)
    server = st.HdClipServer()
    station = None
    try:
        subprocess.run([st.CAMERAS_TOOL, "--record-all", env["VARDOLIN_HOME"],
                        camera_spec(server, camera_type)], check=True, timeout=30)
        station = st.Station(env)
        pin(station.proc.pid, CORES[0])
        if not station.got_first.wait(st.WAIT_LIMIT):
            raise RuntimeError("no frame painted within %d s" % st.WAIT_LIMIT)
        pin(station.proc.pid, CORES[0])
        time.sleep(SETTLE)
        frames = int(WINDOW * FPS)
        floor = subprocess.Popen(["taskset", "-c", str(CORES[1]), "ffmpeg", "-v", "error",
                                  "-threads", "1", "-rtsp_transport", "tcp", "-i", server.url,
                                  "-frames:v", str(frames), "-f", "null", "-"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        before = st.cpu_seconds(station.proc.pid)
        started = time.monotonic()
        _, status, usage = os.wait4(floor.pid, 0)
        floor.returncode = status
        took = time.monotonic() - started
        ours = st.cpu_seconds(station.proc.pid) - before
        if status != 0:
            raise RuntimeError("ffmpeg failed")
        theirs = usage.ru_utime + usage.ru_stime
        station.close()
        return 100.0 * ours / took, 100.0 * theirs / took
    finally:
        if station:
            station.kill()
        server.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    st.check_programs(["ffmpeg", "taskset"])
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("machine: %d CPUs, load %s (shared); station on core %d, ffmpeg on core %d" %
          (os.cpu_count(), load, CORES[0], CORES[1]))
    st.hd_clip()
    work = tempfile.mkdtemp(prefix="vdl-hdcamera-")
    try:
        for camera_type in TYPES:
            ours, theirs = [], []
            for r in range(1, ROUNDS + 1):
                a, b = one_round(work, camera_type)
                ours.append(a)
                theirs.append(b)
                print("type %d round %d: station %.1f %% of a core, ffmpeg -threads 1 %.1f %%, "
                      "%.2fx" % (camera_type, r, a, b, a / b))
            a, b = statistics.median(ours), statistics.median(theirs)
            print("type %d median: station %.1f %%, ffmpeg %.1f %%, %.2fx" %
                  (camera_type, a, b, a / b))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
