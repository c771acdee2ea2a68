"""The maker's web site as the version check sees it, on http.server.

    versionpeer.py [--body TEXT] [--size N] [--status CODE] [--hang]
                   [--proxy-auth VALUE] [--log FILE]

Listens on 127.0.0.1 on a free port and prints "PORT <n>". Every GET is answered with
--status (200) and --body, or with N bytes of digits when --size is given. --hang reads the
request and never answers. --proxy-auth makes it a proxy that answers 407 unless the request
carries "Proxy-Authorization: VALUE" and names a whole address in its request line. --log
gets one line per request: the request line.
"""
import argparse
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = argparse.ArgumentParser()
args.add_argument("--body", default="")
args.add_argument("--size", type=int)
args.add_argument("--status", type=int, default=200)
args.add_argument("--hang", action="store_true")
args.add_argument("--proxy-auth")
args.add_argument("--log")
opts = args.parse_args()
forever = threading.Event()


class Handler(BaseHTTPRequestHandler):
    def do_GET(self):
        if opts.log:
            with open(opts.log, "a") as f:
                f.write(self.requestline + "\n")
        if opts.hang:
            forever.wait()
            return
        status = opts.status
        if opts.proxy_auth is not None:
            if (self.headers.get("Proxy-Authorization") != opts.proxy_auth
                    or not self.path.startswith("http://")):
                status = 407
        body = (b"2" * opts.size) if opts.size is not None else opts.body.encode()
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
