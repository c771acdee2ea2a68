#!/usr/bin/python3
# A misbehaving reader program for the station's side of the reader link: started as
# "fakereader.py A B" like vdlmread, it behaves as FAKE_READER_MODE says:
#   nogreet  never sends "OK"
#   die      greets, then exits at the first request
#   glue     answers each request with "PING" glued in front of the reply, and one after it
#   split    sends each reply in three pieces, the header cut in two
#   short    answers with a length field of 2
#   huge     answers with a length field of 0x7fffffff
#   silent   takes requests and never answers
#   mute     answers the first request only
#   slow     answers after 300 ms
#   bigbmp   answers every request with status 2401 and a frame of 32 MiB
import os, socket, struct, sys, time

mode = os.environ.get("FAKE_READER_MODE", "")
a, b = int(sys.argv[1]), int(sys.argv[2])
lst = socket.socket()
lst.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
lst.bind(("127.0.0.1", a))
lst.listen(1)
if mode == "nogreet":
    time.sleep(30)
    sys.exit(0)
ok = socket.create_connection(("127.0.0.1", b))
ok.sendall(b"OK")
lst.settimeout(20)
c, _ = lst.accept()
c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
c.settimeout(20)

def reply(status, payload=b""):
    return struct.pack("<ii", len(payload) + 4, status) + payload

answered = 0
while True:
    try:
        data = c.recv(65536)
    except socket.timeout:
        break
    if not data:
        break
    while data.startswith(b"PING"):
        c.sendall(b"PING")
        data = data[4:]
    if not data:
        continue
    if mode == "die":
        os._exit(0)
    r = reply(2401, b"abcd")
    if mode == "glue":
        c.sendall(b"PING" + r + b"PING")
    elif mode == "split":
        for piece in (r[:3], r[3:9], r[9:]):
            c.sendall(piece)
            time.sleep(0.05)
    elif mode == "short":
        c.sendall(struct.pack("<ii", 2, 2401))
    elif mode == "huge":
        c.sendall(struct.pack("<ii", 0x7FFFFFFF, 2401))
    elif mode == "silent" or (mode == "mute" and answered > 0):
        pass
    elif mode == "slow":
        time.sleep(0.3)
        c.sendall(r)
    elif mode == "bigbmp":
        c.sendall(reply(2401, struct.pack("<di", 1.0, 32 * 1024 * 1024)))
    else:
        c.sendall(r)
    answered += 1
