#!/usr/bin/python3
"""A camera that breaks off inside an access unit: a proxy on 127.0.0.1 in front of an RTSP
server that sends its video interleaved on the RTSP connection (RTSP over TCP).

usage: rtsp_cutter.py LISTEN_PORT SERVER_PORT SESSION...

LISTEN_PORT 0 lets the system choose a free port (none can take it between choosing and
listening); the port it listens on is printed.

Each connection accepted is the next session and takes the next SESSION word (past the last
word, sessions pass through whole):
  whole        every byte passes through;
  cut:K        the connection is closed inside access unit K (0 = the session's first);
  stall:K      the bytes stop inside access unit K and the connection is held open until the
               client closes it;
  cutkey:N, stallkey:N   the same inside the N-th key frame (0 = the first);
  pause:K:S:rest  the bytes stop inside access unit K for S seconds, the connection held
               open; then the rest of that unit comes, and the session goes on;
  pause:K:S:next  the same, but the rest of that unit never comes: the session goes on with
               the next unit;
  twice:K:S:A:B:rest|next  the bytes stop twice inside access unit K, S seconds each, the
               connection held open: after the first A of its RTP packets and after the first
               B; then the rest of that unit comes (rest), or the session goes on with the next
               unit (next). A and B are a number of packets, "half" or "half+N" (of the unit's
               packets); A = 0 puts the first silence right after the whole unit before it;
  quietkey:N:S the N-th key frame comes whole, then nothing for S seconds; then the session
               goes on.
While a session is silent the proxy keeps reading the server and sends what it read once the
silence ends.
The unit is the first one at or after the chosen one that the server sends in two RTP packets
or more (counting a key frame's from its first IDR slice packet on), and for twice the first
with more than B: they are gathered whole, their first half (at least one; for twice the
first A, then up to B) goes through, and then the connection breaks off or falls silent. An
access unit ends with the RTP packet that carries the marker bit; a unit with an IDR slice is
a key frame.

Prints "ready PORT" once it listens; for each break-off (and each silence inside a unit, or before
it) "broke off session S unit U key 0|1 sent M of N packets", for each silence after a whole
key frame "quiet session S unit U", and when a silence ends "resumed session S silence N"
(N counts the session's silences from 1).
"""
import asyncio
import struct
import sys

listen_port, server_port = int(sys.argv[1]), int(sys.argv[2])
plans = sys.argv[3:]
sessions = 0
VIDEO_CHANNEL = 0  # the interleaved channel of the video's RTP (the first SETUP takes 0-1)


def parse_point(text):
    """A place inside a unit: (True, N) for "half+N" (N may be 0), (False, N) for N packets."""
    if text.startswith("half"):
        return True, int(text[5:] or 0)
    return False, int(text)


def parse_plan(word):
    if word == "whole":
        return None
    kind, number, *more = word.split(":")
    points = [(True, 0)]
    if kind == "twice":
        points = [parse_point(more[1]), parse_point(more[2])]
        more = [more[0], more[3]]
    return {"stall": kind.startswith("stall"), "key": kind.endswith("key"), "n": int(number),
            "pause": kind in ("pause", "twice"), "quiet": kind == "quietkey",
            "seconds": float(more[0]) if more else 0.0, "points": points,
            "rest": len(more) > 1 and more[1] == "rest"}


def places(points, count):
    """Where a unit of `count` packets falls silent or breaks off, in packets sent before; None
    when it has too few packets for the plan."""
    at = [count // 2 + n if half else n for half, n in points]
    if any(half and place < 1 for (half, _), place in zip(points, at)):
        return None
    if any(place < 0 for place in at) or at[-1] >= count:
        return None
    return at if all(a < b for a, b in zip(at, at[1:])) else None


def nal_types(payload):
    """The NAL unit types one H.264 RTP payload carries (single unit, STAP-A or FU-A)."""
    if not payload:
        return []
    kind = payload[0] & 0x1F
    if kind == 24:  # STAP-A: 16-bit sizes, each followed by a unit
        types, at = [], 1
        while at + 2 < len(payload):
            size = struct.unpack(">H", payload[at:at + 2])[0]
            types.append(payload[at + 2] & 0x1F)
            at += 2 + size
        return types
    if kind == 28 and len(payload) > 1:  # FU-A: the fragmented unit's type
        return [payload[1] & 0x1F]
    return [kind]


def rtp_payload(packet):
    """(marker, payload) of an RTP packet."""
    count = packet[0] & 0x0F
    at = 12 + 4 * count
    if packet[0] & 0x10:  # header extension
        length = struct.unpack(">H", packet[at + 2:at + 4])[0]
        at += 4 + 4 * length
    end = len(packet)
    if packet[0] & 0x20:  # padding
        end -= packet[-1]
    return bool(packet[1] & 0x80), packet[at:end]


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, OSError):
        pass


async def send_out(session, queue, client):
    """Writes what the queue holds to the client; a number is a silence of that many seconds;
    None ends it."""
    silences = 0
    try:
        while True:
            item = await queue.get()
            if item is None:
                return
            if isinstance(item, float):
                await asyncio.sleep(item)
                silences += 1
                print(f"resumed session {session} silence {silences}", flush=True)
                continue
            client.write(item)
            await client.drain()
    except (ConnectionError, OSError):
        pass


async def server_to_client(session, plan, server, client, out):
    """Forwards the server's replies and interleaved frames (through the queue `out`); True
    when it broke off."""
    unit, keys = 0, 0
    gathering = None  # the frames of the unit that breaks off, while it arrives
    unit_key = False
    while True:
        first = await server.readexactly(1)
        if first != b"$":  # an RTSP reply: its head, then its body
            head = first + await server.readuntil(b"\r\n\r\n")
            length = 0
            for line in head.split(b"\r\n"):
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":")[1])
            out.put_nowait(head + (await server.readexactly(length) if length else b""))
            continue
        header = await server.readexactly(3)
        channel, size = header[0], struct.unpack(">H", header[1:])[0]
        frame = first + header + await server.readexactly(size)
        if channel != VIDEO_CHANNEL:
            out.put_nowait(frame)
            continue
        marker, payload = rtp_payload(frame[4:])
        unit_key = unit_key or 5 in nal_types(payload)
        chosen = (plan is not None and not plan["quiet"]
                  and (keys >= plan["n"] if plan["key"] else unit >= plan["n"]))
        if chosen and (not plan["key"] or unit_key):
            gathering = (gathering or []) + [frame]
        else:
            out.put_nowait(frame)
        if not marker:
            continue
        stops = places(plan["points"], len(gathering)) if gathering is not None else None
        if stops is not None:
            sent = 0
            for stop in stops:
                out.put_nowait(b"".join(gathering[sent:stop]))
                sent = stop
                print(f"broke off session {session} unit {unit} key {int(unit_key)} "
                      f"sent {sent} of {len(gathering)} packets", flush=True)
                if not plan["pause"]:
                    return True
                out.put_nowait(plan["seconds"])
            if plan["rest"]:
                out.put_nowait(b"".join(gathering[sent:]))
            gathering, plan = None, None
        elif gathering is not None:  # too few packets: the unit goes whole, the next is tried
            out.put_nowait(b"".join(gathering))
            gathering = None
        if plan is not None and plan["quiet"] and unit_key and keys == plan["n"]:
            print(f"quiet session {session} unit {unit}", flush=True)
            out.put_nowait(plan["seconds"])
            plan = None
        keys += int(unit_key)
        unit += 1
        unit_key = False


async def handle(client_reader, client_writer):
    global sessions
    session = sessions
    sessions += 1
    plan = parse_plan(plans[session]) if session < len(plans) else None
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", server_port)
    except OSError:
        client_writer.close()
        return
    upstream = asyncio.ensure_future(pipe(client_reader, server_writer))
    out = asyncio.Queue()
    sender = asyncio.ensure_future(send_out(session, out, client_writer))
    broke_off = False
    try:
        broke_off = await server_to_client(session, plan, server_reader, client_writer, out)
    except (asyncio.IncompleteReadError, ConnectionError, OSError):
        pass
    out.put_nowait(None)
    await sender
    if broke_off and plan["stall"]:
        await upstream  # held open, silent, until the client gives up
    else:
        upstream.cancel()
    for writer in (client_writer, server_writer):
        try:
            writer.close()
        except (ConnectionError, OSError):
            pass


async def main():
    server = await asyncio.start_server(handle, "127.0.0.1", listen_port, limit=1 << 20)
    print(f"ready {server.sockets[0].getsockname()[1]}", flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
