#!/usr/bin/env bash
# A local motion-JPEG test camera for a first try of the station: ffmpeg's test picture at
# 640x480, 10 frames a second, at http://127.0.0.1:8081/video.cgi (camera address
# 127.0.0.1:8081, "Liikekuvan URL" video.cgi). ffmpeg's -listen 1 serves one client and ends, so
# a new one listens after each: the station finds the stream again whenever it reconnects.
#   bash scripts/test-camera.sh [port]      Ctrl-C stops it.
set -uo pipefail

port="${1:-8081}"
pid=""
# A listening ffmpeg does not end on SIGINT or SIGTERM before a client has come.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; exit 0' INT TERM
echo "test camera at http://127.0.0.1:$port/video.cgi (Ctrl-C stops it)"
while :; do
  ffmpeg -nostdin -hide_banner -loglevel fatal -re -f lavfi -i testsrc=size=640x480:rate=10 \
    -f mpjpeg -listen 1 "http://127.0.0.1:$port/video.cgi" &
  pid=$!
  wait "$pid"
done
