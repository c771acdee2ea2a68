#!/usr/bin/python3
"""The station's start and close times, measured on the real program.

start: the station (bin/vardolin) started with -AUTOKÄYNNISTYS on a fresh temporary home and
  registry, with 4 local cameras, each an ffmpeg motion-JPEG server (testsrc2, 640x480,
  10 frames per second, -listen 1); the time from starting the process to the first picture
  painted in the live view (the station's opt-in trace VARDOLIN_TRACE_FIRST_FRAME=1 prints the
  monotonic clock at that paint; this script read the same clock just before starting it).
  The splash pause (1.2 s) is skipped with VARDOLIN_NO_SPLASH=1 unless SPLASH=1.
close: the station started the same way with 64 cameras (the most it takes) on one local
  motion-JPEG server of this script (pre-encoded testsrc2 pictures, 640x480, 10 per second per
  camera); once all 64 streams have run for SETTLE seconds, SIGTERM, and the time until the
  process has ended (the close stops every camera and saves the settings).

Prints each round and the medians. Runs on 127.0.0.1 only; every loop and wait is bounded.

  bench/station_times.py [build-dir]      (default build/bench; build the bench preset)
  ROUNDS=5 SETTLE=5 bench/station_times.py
"""
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "bench")
VARDOLIN = os.path.join(BUILD, "bin", "vardolin")
CAMERAS_TOOL = os.path.join(BUILD, "bench", "station_cameras")
ROUNDS = int(os.environ.get("ROUNDS", "3"))
SETTLE = float(os.environ.get("SETTLE", "5"))
SPLASH = os.environ.get("SPLASH", "0") == "1"
START_CAMS = 4
CLOSE_CAMS = 64
WAIT_LIMIT = 90.0  # seconds for any one wait
TRACE = re.compile(r"first frame painted at monotonic ([0-9.]+) ms")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def listening(port):
    """True when something listens on 127.0.0.1:port (read from /proc: a probe connection
    would take the one client an ffmpeg -listen 1 server serves)."""
    want = "0100007F:%04X" % port
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            if fields[1] == want and fields[3] == "0A":
                return True
    return False


class FfmpegCameras:
    """ffmpeg's own motion-JPEG servers; one that ended (its client left) is started again,
    at most 20 times each."""

    def __init__(self, ports):
        self.ports = ports
        self.procs = {p: self._start(p) for p in ports}
        self.restarts = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    @staticmethod
    def _start(port):
        return subprocess.Popen(
            ["ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-t", "300",
             "-i", "testsrc2=size=640x480:rate=10", "-f", "mpjpeg", "-listen", "1",
             "http://127.0.0.1:%d/" % port],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _watch(self):
        while not self.stop.wait(0.05):
            for port, proc in list(self.procs.items()):
                if proc.poll() is not None and self.restarts < 20 * len(self.ports):
                    self.restarts += 1
                    self.procs[port] = self._start(port)

    def wait_listening(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if all(listening(p) for p in self.ports):
                return True
            time.sleep(0.02)
        return False

    def close(self):
        self.stop.set()
        self.thread.join()
        for proc in self.procs.values():
            proc.kill()
        for proc in self.procs.values():
            proc.wait()


class MjpegServer:
    """One local motion-JPEG server for many cameras: each connection gets the pictures in turn,
    10 a second, until it closes or the server's time is up."""

    def __init__(self, pictures, lifetime):
        self.pictures = pictures
        self.deadline = time.monotonic() + lifetime
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(128)
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.lock = threading.Lock()
        self.active = 0
        self.frames = 0
        self.stop = threading.Event()
        self.threads = []
        self.acceptor = threading.Thread(target=self._accept, daemon=True)
        self.acceptor.start()

    def _accept(self):
        while not self.stop.is_set() and time.monotonic() < self.deadline:
            try:
                conn, _ = self.sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            t = threading.Thread(target=self._serve, args=(conn,), daemon=True)
            t.start()
            self.threads.append(t)

    def _serve(self, conn):
        conn.settimeout(5)
        try:
            request = b""
            while b"\r\n\r\n" not in request and len(request) < 8192:
                chunk = conn.recv(1024)
                if not chunk:
                    return
                request += chunk
            conn.sendall(b"HTTP/1.0 200 OK\r\n"
                         b"Content-Type: multipart/x-mixed-replace;boundary=ffmpeg\r\n\r\n")
            with self.lock:
                self.active += 1
            try:
                i = 0
                next_at = time.monotonic()
                while not self.stop.is_set() and time.monotonic() < self.deadline:
                    pic = self.pictures[i % len(self.pictures)]
                    conn.sendall(b"--ffmpeg\r\nContent-Type: image/jpeg\r\nContent-Length: %d"
                                 b"\r\n\r\n" % len(pic) + pic + b"\r\n")
                    with self.lock:
                        self.frames += 1
                    i += 1
                    next_at += 0.1
                    delay = next_at - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)
            finally:
                with self.lock:
                    self.active -= 1
        except OSError:
            pass
        finally:
            conn.close()

    def counts(self):
        with self.lock:
            return self.active, self.frames

    def close(self):
        self.stop.set()
        self.acceptor.join()
        self.sock.close()
        for t in self.threads:
            t.join(6)


def pictures(work):
    """Ten 640x480 testsrc2 pictures as JPEG files, made by ffmpeg."""
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=size=640x480:rate=10", "-frames:v", "10", "-q:v", "5",
                    os.path.join(work, "pic%02d.jpg")], check=True, timeout=60)
    out = []
    for i in range(1, 11):
        with open(os.path.join(work, "pic%02d.jpg" % i), "rb") as f:
            out.append(f.read())
    return out


def station_env(root):
    env = dict(os.environ)
    for name, sub in (("VARDOLIN_HOME", "home"), ("VARDOLIN_REGISTRY_USER", "reg-user"),
                      ("VARDOLIN_REGISTRY_MACHINE", "reg-machine")):
        env[name] = os.path.join(root, sub)
        os.makedirs(env[name], exist_ok=True)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["VARDOLIN_TRACE_FIRST_FRAME"] = "1"
    if not SPLASH:
        env["VARDOLIN_NO_SPLASH"] = "1"
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
    return env


def write_cameras(home, specs):
    subprocess.run([CAMERAS_TOOL, home] + specs, check=True, timeout=30)


class Station:
    def __init__(self, env):
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen([VARDOLIN, "-AUTOKÄYNNISTYS"], env=env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, text=True, errors="replace")
        self.first_frame_ms = None
        self.got_first = threading.Event()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stderr:
            m = TRACE.search(line)
            if m and self.first_frame_ms is None:
                self.first_frame_ms = float(m.group(1)) - self.t0 * 1000.0
                self.got_first.set()

    def close(self):
        """SIGTERM; the seconds until the process has ended and its exit code."""
        t = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            rc = self.proc.wait(timeout=WAIT_LIMIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None, "killed"
        took = time.monotonic() - t
        self.reader.join(5)
        return took, rc

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def start_round(work):
    root = tempfile.mkdtemp(dir=work)
    env = station_env(root)
    ports = [free_port() for _ in range(START_CAMS)]
    cams = FfmpegCameras(ports)
    station = None
    try:
        if not cams.wait_listening():
            raise RuntimeError("the ffmpeg cameras did not come up")
        write_cameras(env["VARDOLIN_HOME"], ["%d/video.mjpg" % p for p in ports])
        station = Station(env)
        if not station.got_first.wait(WAIT_LIMIT):
            raise RuntimeError("no frame painted within %d s" % WAIT_LIMIT)
        first = station.first_frame_ms
        took, rc = station.close()
        return first, took, rc
    finally:
        if station:
            station.kill()
        cams.close()
        shutil.rmtree(root, ignore_errors=True)


def close_round(work, pics):
    root = tempfile.mkdtemp(dir=work)
    env = station_env(root)
    server = MjpegServer(pics, lifetime=WAIT_LIMIT + SETTLE + 60)
    station = None
    try:
        write_cameras(env["VARDOLIN_HOME"],
                      ["%d/cam%d.mjpg" % (server.port, i) for i in range(CLOSE_CAMS)])
        station = Station(env)
        deadline = time.monotonic() + WAIT_LIMIT
        while server.counts()[0] < CLOSE_CAMS:
            if time.monotonic() > deadline or station.proc.poll() is not None:
                raise RuntimeError("only %d of %d streams running" %
                                   (server.counts()[0], CLOSE_CAMS))
            time.sleep(0.05)
        all_running = time.monotonic() - station.t0
        _, f0 = server.counts()
        time.sleep(SETTLE)
        active, f1 = server.counts()
        fps = (f1 - f0) / SETTLE
        took, rc = station.close()
        return took, rc, active, fps, all_running
    finally:
        if station:
            station.kill()
        server.close()
        shutil.rmtree(root, ignore_errors=True)


def hd_clip():
    """The 1080p15 H.264 clip the HD benches replay (30 s, 4 Mbit/s, a key frame every 2 s: the
    one bench/streams_bench makes), made once."""
    path = os.path.join(tempfile.gettempdir(), "vdl_streams_bench_1080p15.mkv")
    if os.path.exists(path) and os.path.getsize(path) > 0:
        return path
    part = path + ".part.mkv"
    subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "testsrc2=size=1920x1080:rate=15", "-t", "30", "-c:v", "libx264", "-preset",
         "veryfast", "-profile:v", "main", "-g", "30", "-b:v", "4M", "-maxrate", "4M",
         "-bufsize", "8M", "-pix_fmt", "yuv420p", part], check=True, timeout=600)
    os.rename(part, path)
    return path


class HdClipServer:
    """The stream tests' GStreamer RTSP server replaying hd_clip() on 127.0.0.1 (every client
    gets the clip from its start), optionally pinned to `cores` ("2-7"); up once it listens."""
    SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine", "tests",
                          "peers", "rtsp_server.py")

    def __init__(self, cores=None):
        self.port = free_port()
        self.url = "rtsp://127.0.0.1:%d/test" % self.port
        pinned = ["taskset", "-c", cores] if cores else []
        self.proc = subprocess.Popen(pinned + ["/usr/bin/python3", self.SCRIPT, str(self.port),
                                               "--clip", hd_clip()],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + WAIT_LIMIT
        while not listening(self.port):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("the RTSP server did not come up")
            time.sleep(0.05)

    def close(self):
        if self.proc.poll() is not None:
            return
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def cpu_seconds(pid):
    """User + system seconds of a running process, all its threads."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def check_programs(tools):
    """Exits with the reason when the station, its camera-list tool or a tool is missing."""
    for path in (VARDOLIN, CAMERAS_TOOL):
        if not os.access(path, os.X_OK):
            sys.exit("no %s: build the bench preset first" % path)
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("%s is missing" % tool)


def main():
    check_programs(["ffmpeg"])
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("machine: %d CPUs, load %s (shared); splash %s" %
          (os.cpu_count(), load, "shown" if SPLASH else "skipped"))
    work = tempfile.mkdtemp(prefix="vdl-station-times-")
    firsts, closes4, closes64 = [], [], []
    try:
        pics = pictures(work)
        print("pictures for the 64-camera server: %d bytes each on average" %
              (sum(map(len, pics)) // len(pics)))
        for r in range(1, ROUNDS + 1):
            first, took4, rc4 = start_round(work)
            firsts.append(first)
            if took4 is not None:
                closes4.append(took4)
            print("round %d start, %d cameras: first frame painted %.0f ms after start; "
                  "close %.2f s (exit %s)" % (r, START_CAMS, first, took4 or -1, rc4))
            took, rc, active, fps, ready = close_round(work, pics)
            if took is not None:
                closes64.append(took)
            print("round %d close, %d cameras: all streams running %.1f s after start, "
                  "%d streams at %.0f frames/s in total before SIGTERM; close %.2f s (exit %s)" %
                  (r, CLOSE_CAMS, ready, active, fps, took or -1, rc))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if firsts:
        print("median start to first painted frame (%d cameras): %.0f ms (min %.0f, max %.0f)"
              % (START_CAMS, statistics.median(firsts), min(firsts), max(firsts)))
    if closes4:
        print("median close (%d cameras): %.2f s" % (START_CAMS, statistics.median(closes4)))
    if closes64:
        print("median close (%d cameras): %.2f s (min %.2f, max %.2f)" %
              (CLOSE_CAMS, statistics.median(closes64), min(closes64), max(closes64)))


if __name__ == "__main__":
    main()
