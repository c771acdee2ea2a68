#!/usr/bin/python3
"""HD stream cameras on one core: is every packet recorded?

The real station (bin/vardolin -AUTOKÄYNNISTYS, offscreen, a fresh temporary home) pinned to
core 0 with taskset, with CAMS type-23 RTSP cameras (1920x1080 H.264 at 15 frames per second,
4 Mbit/s, a key frame every 2 s, every frame recorded: mode 0), the first one the current
camera in the live view. The cameras' server is the stream tests' GStreamer RTSP server
replaying a recorded clip (engine/tests/peers/rtsp_server.py --clip: no encoding on the
server; every client gets the clip from its start), pinned to other cores.

Beside it, in the same run: `ffmpeg -threads 1` decoding the same stream on core 1 (the
decode floor, one camera's worth), and ffmpeg's own "-c copy" packet list of the stream (the
reference). After SECONDS the station is closed (SIGTERM) and each camera's hour files are
counted against the reference with bench/fmpg_packets: packets recorded against the packets
the camera sends at its 15 a second over the time they were recorded in (a station that falls
behind reads them late, so they arrive late or, at a server that drops what a slow client does
not take, never), and packets missing between recorded ones.

Prints, per run: the station's CPU (percent of its one core over the window), the floor's,
and per camera the packets recorded, their rate and those lost between recorded ones.

  bench/hdcameras.py [build-dir]             (default build/bench; build the bench preset)
  CAMS="1 4" SECONDS=20 bench/hdcameras.py
  STATION=/path/to/vardolin bench/hdcameras.py   (another build of the station, e.g. before a
                                                  change; the tools still come from build-dir)

Runs on 127.0.0.1 only; every wait is bounded. Needs ffmpeg and python3-gi with the GStreamer
RTSP server (scripts/install-deps.sh).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from station_times import HdClipServer, cpu_seconds, station_env  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..")
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "bench")
VARDOLIN = os.environ.get("STATION", os.path.join(BUILD, "bin", "vardolin"))
CAMERAS_TOOL = os.path.join(BUILD, "bench", "station_cameras")
PACKETS_TOOL = os.path.join(BUILD, "bench", "fmpg_packets")
CAMS = [int(c) for c in os.environ.get("CAMS", "1 4").split()]
SECONDS = float(os.environ.get("SECONDS", "20"))
FPS = 15
WAIT_LIMIT = 90.0


def ffmpeg_ready(url):
    try:
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-rtsp_transport", "tcp",
                        "-i", url, "-frames:v", "1", "-c", "copy", "-f", "null", "-"],
                       check=True, timeout=20, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return False


def camera_folders(root):
    """The folders that hold .fmpg hour files, in name order."""
    found = set()
    for folder, _, files in os.walk(root):
        if any(f.endswith(".fmpg") for f in files):
            found.add(folder)
    return sorted(found)


def one_run(cams, work):
    root = tempfile.mkdtemp(dir=work)
    procs = []
    server = None
    try:
        server = HdClipServer(cores="2-7")
        port, url = server.port, server.url
        deadline = time.monotonic() + WAIT_LIMIT
        while not ffmpeg_ready(url):
            if time.monotonic() > deadline:
                raise RuntimeError("the RTSP server did not come up")
            time.sleep(0.2)
        env = station_env(root)
        subprocess.run([CAMERAS_TOOL, env["VARDOLIN_HOME"], "-t", "23", "-m", "0"] +
                       ["%d/test" % port] * cams, check=True, timeout=30)

        frames = int((SECONDS + 20) * FPS)
        reference = os.path.join(root, "reference.framemd5")
        ref = subprocess.Popen(["taskset", "-c", "2-7", "ffmpeg", "-hide_banner", "-loglevel",
                                "error", "-y", "-rtsp_transport", "tcp", "-i", url, "-map",
                                "0:v", "-frames:v", str(frames), "-c", "copy", "-f", "framemd5",
                                reference], stdin=subprocess.DEVNULL)
        procs.append(ref)
        station = subprocess.Popen(["taskset", "-c", "0", VARDOLIN, "-AUTOKÄYNNISTYS"], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        procs.append(station)
        floor = subprocess.Popen(["taskset", "-c", "1", "ffmpeg", "-hide_banner", "-loglevel",
                                  "error", "-threads", "1", "-rtsp_transport", "tcp", "-i", url,
                                  "-t", str(SECONDS), "-f", "null", "-"],
                                 stdin=subprocess.DEVNULL)
        procs.append(floor)
        start_cpu = cpu_seconds(station.pid)
        start = time.monotonic()
        floor_usage = os.wait4(floor.pid, 0)[2]
        floor.returncode = 0
        time.sleep(max(0.0, SECONDS - (time.monotonic() - start)))
        window = time.monotonic() - start
        station_cpu = cpu_seconds(station.pid) - start_cpu
        station.send_signal(signal.SIGTERM)
        try:
            station.wait(timeout=WAIT_LIMIT)
        except subprocess.TimeoutExpired:
            station.kill()
            station.wait()
        ref.wait(timeout=WAIT_LIMIT + frames / FPS)
        floor_cpu = floor_usage.ru_utime + floor_usage.ru_stime
        print("%d camera(s), %.0f s: station %.0f %% of its core, ffmpeg -threads 1 %.0f %% "
              "(one camera)" % (cams, window, 100 * station_cpu / window,
                                100 * floor_cpu / SECONDS))
        folders = camera_folders(env["VARDOLIN_HOME"]) or camera_folders(root)
        if len(folders) != cams:
            print("  %d camera folders with hour files, %d cameras" % (len(folders), cams))
        for folder in folders:
            out = subprocess.run([PACKETS_TOOL, folder, reference], check=True, timeout=120,
                                 capture_output=True, text=True).stdout.split()
            counts = dict(zip(out[0::2], out[1::2]))
            # The time stamps have whole seconds: the rate is good to a second over the span.
            span = max(1.0, float(counts["span"]))
            print("  %s: %s packets recorded over %.0f s, %.1f a second (the camera sends %d); "
                  "%s lost between recorded ones" %
                  (os.path.basename(folder.rstrip("/")), counts["recorded"], span,
                   int(counts["recorded"]) / span, FPS, counts["lost"]))
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.kill()
                p.wait()
        if server:
            server.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    for tool in (VARDOLIN, CAMERAS_TOOL, PACKETS_TOOL):
        if not os.access(tool, os.X_OK):
            sys.exit("no %s: build the bench preset first" % tool)
    work = tempfile.mkdtemp(prefix="vdl-hdcameras-")
    try:
        for cams in CAMS:
            one_run(cams, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
