"""A failover partner that speaks raw bytes to a station's failover port.

    failoverpeer.py HOST PORT NAME

Sends three requests from NAME, each on its own connection: one in two writes (40 + 48
bytes), one of 87 bytes and one of 89 bytes. For each prints one line: "answered <kind>
<replier name> <replier role>" when 88 bytes came back before the station closed, else
"silent <bytes received>" after 3 s.
"""
import socket
import struct
import sys
import time

host, port, name = sys.argv[1], int(sys.argv[2]), sys.argv[3].encode()


def request(role=1):
    msg = bytearray(88)
    struct.pack_into("<i", msg, 0, 110908)
    msg[4] = len(name)
    msg[5:5 + len(name)] = name
    msg[86] = role
    return bytes(msg)


def talk(parts):
    s = socket.create_connection((host, port), timeout=5)
    for p in parts:
        s.sendall(p)
        time.sleep(0.2)
    got = b""
    s.settimeout(0.2)
    end = time.monotonic() + 3
    while time.monotonic() < end:
        try:
            chunk = s.recv(256)
        except socket.timeout:
            continue
        if not chunk:
            break
        got += chunk
    s.close()
    if len(got) == 88:
        kind = struct.unpack_from("<i", got, 0)[0]
        replier = got[46:46 + got[45]].decode()
        return f"answered {kind} {replier} {got[87]}"
    return f"silent {len(got)}"


whole = request()
print(talk([whole[:40], whole[40:]]), flush=True)
print(talk([whole[:87]]), flush=True)
print(talk([whole + b"\0"]), flush=True)
