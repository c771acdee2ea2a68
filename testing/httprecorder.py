"""An HTTP server that records every request, for the alarm request tests.

    httprecorder.py LOG [PORT]

Listens on 127.0.0.1 on PORT (a free one when not given) and prints "PORT <n>". Each request becomes one JSON line
in LOG: its request line and its headers. It answers 200 with a short body. Used both as the
alarm address and as the proxy (a proxy sees the whole address in the request line).
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, "a") as f:
            f.write(json.dumps({"line": self.requestline,
                                "headers": {k: v for k, v in self.headers.items()}}) + "\n")
        body = b"ok"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
