"""A relay between the two stations of a failover pair that makes their first polls cross.

    failoverrelay.py PORT LISTEN_1 TARGET_1 LISTEN_2 TARGET_2

Whatever connects to LISTEN_1:PORT is handed on to TARGET_1:PORT, and LISTEN_2 to TARGET_2.
The first request from each side is held until both are in; then both are handed on, and the
two replies go back only once both stations have answered, so each station answers its
partner before it hears from it. Later exchanges pass straight through. Prints "LISTENING"
once both listeners are up and "CROSSED" once both first requests are answered.
"""
import asyncio
import sys

SIZE = 88
port = int(sys.argv[1])
routes = [(sys.argv[2], sys.argv[3]), (sys.argv[4], sys.argv[5])]


async def read_until(reader, limit):
    data = b""
    while len(data) < limit:
        chunk = await reader.read(limit - len(data))
        if not chunk:
            break
        data += chunk
    return data


class FirstRound:
    def __init__(self):
        self.held = set()
        self.answered = set()
        self.all_in = asyncio.Event()
        self.all_answered = asyncio.Event()

    def takes(self, side):
        return side not in self.held and not self.all_in.is_set()


async def ask(target, request):
    try:
        reader, writer = await asyncio.open_connection(target, port)
    except OSError:
        return b""
    writer.write(request)
    await writer.drain()
    reply = await read_until(reader, SIZE + 1)
    writer.close()
    return reply


async def serve(side, target, first, reader, writer):
    request = await read_until(reader, SIZE)
    held = len(request) == SIZE and first.takes(side)
    if held:
        first.held.add(side)
        if len(first.held) == 2:
            first.all_in.set()
        await first.all_in.wait()
    reply = await ask(target, request)
    if held:
        first.answered.add(side)
        if len(first.answered) == 2:
            print("CROSSED", flush=True)
            first.all_answered.set()
        await first.all_answered.wait()
    writer.write(reply)
    await writer.drain()
    writer.close()


async def main():
    first = FirstRound()
    servers = []
    for side, (listen, target) in enumerate(routes):
        handler = (lambda s, t: lambda r, w: serve(s, t, first, r, w))(side, target)
        servers.append(await asyncio.start_server(handler, listen, port))
    print("LISTENING", flush=True)
    await asyncio.gather(*(s.serve_forever() for s in servers))


asyncio.run(main())
