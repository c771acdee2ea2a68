"""A peer that holds connections open on a listener to lock others out.

    connectionholder.py SOURCE HOST PORT COUNT SECONDS [next-tick|at-once]

Keeps COUNT connections from the local address SOURCE to HOST:PORT for SECONDS. Each one
stays silent for its first 3 s and then sends one byte ("x") every 3 s; one that the listener
closes is opened again at its next 3 s tick, or with "at-once" straight away. Their ticks are
spread over the first 3 s.
Prints "holding" once every connection has been opened, and at the end
"opened <connections opened> closed <closed by the listener>".
"""
import asyncio
import sys
import time

source, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
count, seconds = int(sys.argv[4]), float(sys.argv[5])
at_once = sys.argv[6:] == ["at-once"]
TICK = 3.0
opened = 0
closed = 0
started = 0


async def read_to_end(reader):
    try:
        while await reader.read(4096):
            pass
    except (ConnectionError, OSError):
        pass


async def hold(index, end):
    global opened, closed, started
    await asyncio.sleep(TICK * index / count)
    first = True
    while time.monotonic() < end:
        try:
            reader, writer = await asyncio.open_connection(host, port, local_addr=(source, 0))
        except OSError:
            await asyncio.sleep(TICK)
            continue
        opened += 1
        if first:
            first = False
            started += 1
            if started == count:
                print("holding", flush=True)
        gone = asyncio.ensure_future(read_to_end(reader))
        while time.monotonic() < end:
            done, _ = await asyncio.wait({gone}, timeout=TICK)
            if done:
                closed += 1
                break
            try:
                writer.write(b"x")
                await writer.drain()
            except (ConnectionError, OSError):
                closed += 1
                break
        gone.cancel()
        writer.close()
        if time.monotonic() < end and not at_once:
            # A closed connection comes back at the next tick.
            await asyncio.sleep(TICK)


async def main():
    end = time.monotonic() + seconds
    await asyncio.gather(*(hold(i, end) for i in range(count)))
    print(f"opened {opened} closed {closed}", flush=True)


asyncio.run(main())
