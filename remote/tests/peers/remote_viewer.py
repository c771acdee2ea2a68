#!/usr/bin/python3
"""A remote viewer written from the protocol's tables (not from the station's headers).

Usage: remote_viewer.py BINARY_PORT HTTP_PORT PASSWORD CAMERA_COUNT [busy]

Runs every check against a running station whose cameras record, prints one line per
failed check and exits 1 when any failed.

With "busy", 32 clients instead keep a request in flight each (16 waiting for a newer picture,
16 stepping a recording) until the station closes their connections. It prints "busy" once every
client has had a reply and sent its next request, and at the end "closed: R replies, F in flight"
(F requests were sent but never answered); it exits 1 when a reply was malformed or a client
stayed connected."""
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

BIN_PORT, HTTP_PORT, PASSWORD, CAMERAS = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
FAILS = []
PASSED = []


def check(cond, what):
    PASSED.append(what)
    if not cond:
        FAILS.append(what)
        print("FAIL:", what, flush=True)


def text(value, cap):
    b = value.encode("latin-1")[:cap]
    return bytes([len(b)]) + b + bytes(cap - len(b))


def request(code, regid="viewer", password=PASSWORD, camnum=0, tag=0, starttime=0.0,
            presetnum=0, mjpfile="", percentage=0, maxwidth=0):
    r = struct.pack("<i", code) + bytes(4) + text("user", 16) + text(password, 16)
    r += text(regid, 16) + bytes(1) + struct.pack("<ii", tag, camnum) + bytes(4)
    r += struct.pack("<ddi", starttime, 0.0, presetnum) + text(mjpfile, 32) + bytes(3)
    r += struct.pack("<ii", percentage, maxwidth) + bytes(16)
    assert len(r) == 152
    return r


class Reply:
    def __init__(self, head, payload):
        self.head = head
        self.payload = payload
        self.command, = struct.unpack_from("<i", head, 0)
        self.tag, self.camnum = struct.unpack_from("<ii", head, 60)
        self.starttime, = struct.unpack_from("<d", head, 72)
        self.percentage, self.maxwidth = struct.unpack_from("<ii", head, 128)
        self.status, = struct.unpack_from("<i", head, 152)
        self.server = head[157:157 + head[156]].decode("latin-1")
        self.system = head[174:174 + head[173]].decode("latin-1")
        self.frametime, self.servertime = struct.unpack_from("<dd", head, 192)
        self.camstatus = head[208:226]
        self.length, = struct.unpack_from("<i", head, 232)


def connect(port, source="127.0.0.1"):
    s = socket.socket()
    s.settimeout(20)
    s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def read_exact(s, n):
    out = b""
    while len(out) < n:
        b = s.recv(n - len(out))
        if not b:
            break
        out += b
    return out


def read_reply(s):
    head = read_exact(s, 240)
    if len(head) != 240:
        return None
    r = Reply(head, b"")
    r.payload = read_exact(s, r.length)
    return r


def ask(code, source="127.0.0.1", **kw):
    with connect(BIN_PORT, source) as s:
        s.sendall(request(code, **kw))
        return read_reply(s)


def http(path, conn=None):
    own = conn is None
    s = conn or connect(HTTP_PORT)
    s.sendall(("GET /" + path + " HTTP/1.1\r\nHost: x\r\n\r\n").encode("latin-1"))
    head = b""
    while b"\r\n\r\n" not in head:
        b = s.recv(1)
        if not b:
            return None, None
        head += b
    length = int(head.split(b"Content-Length: ")[1].split(b"\r\n")[0])
    body = read_exact(s, length)
    if own:
        s.close()
    return head.decode("latin-1"), Reply(body[:240], body[240:])


def closed_without_reply(s):
    try:
        return s.recv(1) == b""
    except ConnectionResetError:
        return False


def jpeg_size(data):
    with tempfile.NamedTemporaryFile(suffix=".jpg") as f:
        f.write(data)
        f.flush()
        out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=width,height", "-of", "csv=p=0", f.name],
                             capture_output=True, text=True).stdout.strip()
    return tuple(int(v) for v in out.split(",")) if out else None


def main():
    # The password check, the names, the echo.
    r = ask(731, tag=77)
    check(r and r.status == 801 and r.tag == 77, "731 with the password")
    check(r and r.server and r.system == "Vartio", "server and system names")
    r = ask(731, password="wrong", regid="intruder")
    check(r and r.status == 802 and r.length == 0, "731 with a wrong password gives 802")

    # Commands without a handler.
    for code in (701, 735):
        r = ask(code, camnum=1)
        check(r and r.status == 810, "%d answers 810" % code)
    # The scheduler switched on and off again.
    for code in (715, 716):
        r = ask(code)
        check(r and r.status == 801, "%d answers 801" % code)
    for code in (704, 706, 730, 732, 733, 734):
        r = ask(code)
        check(r and r.status == 801 and r.length == 0, "%d answers 801" % code)

    # Camera table: 203 bytes per camera.
    r = ask(744)
    check(r and r.status == 801 and r.camnum == CAMERAS and r.length == 203 * CAMERAS,
          "744 table of %d cameras" % CAMERAS)
    if r and r.length == 203 * CAMERAS:
        names = [r.payload[i * 203 + 1:i * 203 + 1 + r.payload[i * 203]].decode("latin-1")
                 for i in range(CAMERAS)]
        check(names == ["Piha", "Katu"][:CAMERAS], "camera names %s" % names)
    r = ask(705)
    check(r and r.status == 801 and r.length > 0, "705 sends webcams.def")

    # Bad camera numbers.
    for cam in (0, CAMERAS + 1, -1):
        r = ask(700, camnum=cam)
        check(r and r.status == 806, "700 for camera %d gives 806" % cam)

    # The current picture: binary full size, HTTP scaled to maxwidth.
    r = ask(700, camnum=1)
    check(r and r.status == 801 and r.length > 0, "700 sends a picture")
    if r and r.length:
        check(jpeg_size(r.payload) == (640, 480), "binary 700 is 640x480: %s" % (jpeg_size(r.payload),))
        check(r.camstatus[0] == 1, "camera 1 runs")
        check(r.frametime > 0, "last frame time at +192")
    head, r = http("kmi_getcurrentpic?authpass=%s&camnum=1&maxwidth=320&" % PASSWORD)
    check(r and r.status == 801 and jpeg_size(r.payload) == (320, 240),
          "HTTP 700 maxwidth 320 is 320x240")
    check(head and head.startswith("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "),
          "HTTP header")
    check(r and r.starttime == 1.0 and r.servertime == 2.0, "HTTP marker values")

    # Modes and enable: camera status follows.
    r = ask(707, camnum=2)
    check(r and r.status == 801 and r.camstatus[17] == 255, "707 monitor mode (%s)" % (r and r.camstatus[17]))
    r = ask(709, camnum=2)
    check(r and r.status == 801 and r.camstatus[17] == 0, "709 every frame")
    r = ask(710, camnum=2)
    check(r and r.status == 801 and r.camstatus[0] == 0, "710 stops camera 2")
    # A stopped camera has no newer frame: 817 after the wait.
    if r:
        last, = struct.unpack_from("<d", r.camstatus, 8)
        t0 = time.monotonic()
        r = ask(700, camnum=2, starttime=last)
        check(r and r.status == 817 and r.length == 0, "700 at the last frame time gives 817")
        check(time.monotonic() - t0 >= 0.3, "817 comes after the wait")
    r = ask(712, camnum=2)
    check(r and r.status == 801 and r.camstatus[1] == 0, "712 disables camera 2")
    r = ask(711, camnum=2)
    check(r and r.status == 801 and r.camstatus[1] == 1, "711 enables camera 2")
    r = ask(708, camnum=2)
    check(r and r.status == 801 and r.camstatus[0] == 1, "708 starts camera 2 in motion mode")
    for code in (713, 714):
        r = ask(code)
        check(r and r.status == 801, "%d alarms switch" % code)

    # Recordings of camera 1: lists and the player.
    r = ask(745, camnum=1)
    check(r and r.status == 801 and r.length % 17 == 0 and r.length > 0, "745 lists recordings")
    names = []
    if r:
        names = [r.payload[i:i + 1 + r.payload[i]][1:].decode("latin-1") for i in range(0, r.length, 17)]
    r = ask(736, camnum=1)
    check(r and r.status == 801 and r.payload.decode("latin-1").endswith("\r\n"), "736 text list")
    mjpg = [n for n in names if n.endswith(".mjpg")]
    check(bool(mjpg), "an .mjpg recording listed")
    if mjpg:
        # 737 on a missing file keeps nothing open; a real one opens.
        r = ask(737, regid="player", camnum=1, mjpfile="nosuch.mjpg")
        check(r and r.status == 824, "737 missing file gives 824")
        r = ask(738, regid="player", camnum=1)
        check(r and r.status == 808, "738 without a recording gives 808")
        r = ask(737, regid="player", camnum=1, mjpfile=mjpg[0].upper())
        check(r and r.status == 801, "737 opens %s without regard to case" % mjpg[0])
        first = ask(740, regid="player", camnum=1)
        check(first and first.status == 801 and first.payload[:2] == b"\xff\xd8", "740 first frame")
        nxt = ask(738, regid="player", camnum=1)
        check(nxt and nxt.status == 801 and nxt.frametime >= first.frametime, "738 next frame")
        last = ask(741, regid="player", camnum=1)
        check(last and last.status == 801 and last.frametime >= nxt.frametime, "741 last frame")
        prev = ask(739, regid="player", camnum=1)
        check(prev and prev.status == 801 and prev.frametime <= last.frametime, "739 previous frame")
        r = ask(742, regid="player", camnum=1, percentage=150)
        check(r and r.status == 801 and r.percentage == 100, "742 at 150 is 100 (%s)" % (r and r.percentage))
        head, r = http("kmi_getfirstframe?authpass=%s&camnum=1&maxwidth=160&" % PASSWORD)
        check(r and r.status == 808, "the HTTP client has a player of its own")
        # Names that leave the data folder answer 824 and send nothing.
        for bad in ("../webcams.def", "..", "a/b.mjpg", "a\\b.mjpg", "x\x01.mjpg", ""):
            r = ask(737, regid="player", camnum=1, mjpfile=bad)
            check(r and r.status == 824 and r.length == 0, "737 %r gives 824" % bad)
        r = ask(740, regid="player", camnum=1)
        check(r and r.status == 801 and r.frametime == first.frametime, "the player kept its recording")

    # Requests split at every byte and glued.
    stream = request(734, tag=1) + request(734, tag=2)
    for cut in range(0, len(stream) + 1, 7):
        with connect(BIN_PORT) as s:
            s.sendall(stream[:cut])
            time.sleep(0.001)
            s.sendall(stream[cut:])
            a, b = read_reply(s), read_reply(s)
            check(a and b and a.tag == 1 and b.tag == 2, "split at %d" % cut)
    # "OK" and bad codes close without a reply.
    for data in (b"OK", struct.pack("<i", 699) + bytes(148), struct.pack("<i", 746) + bytes(148)):
        with connect(BIN_PORT) as s:
            s.sendall(data)
            check(closed_without_reply(s), "closed without reply: %r" % data[:4])

    # The client table: 32 ids fill it (less the ones already known), the next is refused.
    known = ask(734, regid="viewer")
    n = 0
    while True:
        r = ask(734, regid="fill%d" % n)
        if r.status != 801:
            break
        n += 1
    check(r.status == 822, "a new id on a full table gives 822")
    check(ask(734, regid="viewer").status == 801, "a known id is still served")
    r = ask(734, regid="viewer", source="127.0.0.2")
    check(r and r.status == 820, "a known id from 127.0.0.2 gives 820")
    check(known is not None, "known")

    # Two HTTP requests on one connection.
    with connect(HTTP_PORT) as s:
        h1, r1 = http("kmi_ping?authpass=%s&tag=1&" % PASSWORD, s)
        h2, r2 = http("kmi_ping?authpass=%s&tag=2&" % PASSWORD, s)
        check(r1 and r2 and r1.tag == 1 and r2.tag == 2, "keep-alive serves two requests")

    # A guesser from an address of its own over one kept connection: every wrong password is
    # still answered 802, and each answer later than the one before.
    s = connect(HTTP_PORT, "127.0.0.9")
    waits = []
    for i in range(8):
        start = time.monotonic()
        _, r = http("kmi_ping?authpass=guess%d&" % i, s)
        waits.append(time.monotonic() - start)
        check(r and r.status == 802, "guess %d gives 802" % i)
    s.close()
    check(waits[-1] >= 0.65, "the eighth guess waits its 700 ms (%.3f s)" % waits[-1])
    check(ask(734, regid="viewer").status == 801, "the viewer is served after the guesser")

    print("%d checks, %d failed" % (len(PASSED), len(FAILS)), flush=True)
    return 1 if FAILS else 0


def busy():
    # The player of "viewer" on the first .mjpg recording of camera 1.
    r = ask(745, regid="viewer", camnum=1)
    names = [r.payload[i + 1:i + 1 + r.payload[i]].decode("latin-1") for i in range(0, r.length, 17)]
    mjpg = [n for n in names if n.endswith(".mjpg")]
    if not mjpg or ask(737, regid="viewer", camnum=1, mjpfile=mjpg[0]).status != 801:
        print("no recording to step", flush=True)
        return 1
    lock = threading.Lock()
    state = {"replies": 0, "in_flight": 0, "bad": 0, "open": 0, "going": set()}
    everyone = threading.Event()

    def client(n):
        # A newer picture than any will come: the station waits its full time, then 817.
        wait = n < 16
        code, kw = (700, {"starttime": 1.0e6}) if wait else (738, {})
        expect = (817, 801) if wait else (801, 808)
        s = connect(BIN_PORT)
        s.settimeout(120)
        with lock:
            state["open"] += 1
        try:
            while True:
                s.sendall(request(code, regid="viewer", camnum=1, **kw))
                with lock:
                    state["in_flight"] += 1
                r = read_reply(s)
                with lock:
                    if r is None:
                        break
                    state["in_flight"] -= 1
                    state["replies"] += 1
                    if r.command != code or r.status not in expect:
                        state["bad"] += 1
                    state["going"].add(n)
                    if len(state["going"]) == 32:
                        everyone.set()
        except OSError:
            pass
        finally:
            s.close()
            with lock:
                state["open"] -= 1

    threads = [threading.Thread(target=client, args=(n,)) for n in range(32)]
    for t in threads:
        t.start()
    if everyone.wait(60):
        print("busy", flush=True)
    for t in threads:
        t.join(150)
    stuck = sum(t.is_alive() for t in threads)
    print("closed: %d replies, %d in flight, %d bad, %d still connected"
          % (state["replies"], state["in_flight"], state["bad"], stuck), flush=True)
    return 1 if state["bad"] or stuck or not everyone.is_set() else 0


if __name__ == "__main__":
    sys.exit(busy() if sys.argv[5:] == ["busy"] else main())
