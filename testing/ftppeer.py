"""An FTP server for the alarm upload tests, on pyftpdlib.

    ftppeer.py ROOT USER PASSWORD COMMANDS_LOG [unanswered-quit]

Serves ROOT to USER on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts. Every
command it receives goes into COMMANDS_LOG as one line (the password of PASS left out).
Commands are read as Windows-1252, the bytes the station sends file names in. With
"unanswered-quit" the server never answers a QUIT and keeps the connection open.
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, log = sys.argv[1:5]
unanswered_quit = sys.argv[5:6] == ["unanswered-quit"]


class Handler(FTPHandler):
    def decode(self, data):
        return data.decode("cp1252", self.unicode_errors)

    def ftp_QUIT(self, line):
        if not unanswered_quit:
            super().ftp_QUIT(line)

    def pre_process_command(self, line, cmd, arg):
        with open(log, "a") as f:
            f.write((cmd if cmd == "PASS" else f"{cmd} {arg}".rstrip()) + "\n")
        return super().pre_process_command(line, cmd, arg)


authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.permit_foreign_addresses = True
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT", server.address[1], flush=True)
server.serve_forever()
