"""A mail server for the alarm mail tests, on aiosmtpd.

    smtppeer.py OUTDIR [--user U --password P] [--die-in-data]

Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts. Every mail goes
into OUTDIR as mail-<n>.json (sender, recipients, decoded subject, headers, the arrival time
on the monotonic clock, the log-on mechanism) with each attached part as mail-<n>-<k>.bin.
With --user the server offers AUTH LOGIN and PLAIN over plain text and requires a log-on.
With --die-in-data the process kills itself when the mail's data has arrived, before it
answers, as a server that dies in the middle of DATA.
"""
import argparse
import asyncio
import email
import email.header
import email.policy
import json
import os
import signal
import sys
import time

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

args = argparse.ArgumentParser()
args.add_argument("outdir")
args.add_argument("--user")
args.add_argument("--password", default="")
args.add_argument("--die-in-data", action="store_true")
opts = args.parse_args()
count = 0


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword)
          and auth_data.login == opts.user.encode("latin-1")
          and auth_data.password == opts.password.encode("latin-1"))
    with open(os.path.join(opts.outdir, "auth.log"), "a") as f:
        f.write(f"{mechanism} {'ok' if ok else 'refused'}\n")
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        global count
        if opts.die_in_data:
            os.kill(os.getpid(), signal.SIGKILL)
        count += 1
        msg = email.message_from_bytes(envelope.original_content or envelope.content,
                                       policy=email.policy.default)
        parts = []
        for k, part in enumerate(msg.iter_attachments()):
            name = os.path.join(opts.outdir, f"mail-{count}-{k}.bin")
            with open(name, "wb") as f:
                f.write(part.get_payload(decode=True))
            parts.append({"file": name, "type": part.get_content_type(),
                          "filename": part.get_filename()})
        meta = {
            "from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "subject": str(msg["Subject"]),
            "headers": {k: str(v) for k, v in msg.items()},
            "body": "" if msg.is_multipart() else msg.get_content(),
            "parts": parts,
            "arrived": time.monotonic(),
            "auth": bool(session.authenticated),
            "raw": (envelope.original_content or envelope.content).decode("utf-8", "replace"),
        }
        tmp = os.path.join(opts.outdir, f"mail-{count}.tmp")
        with open(tmp, "w") as f:
            json.dump(meta, f)
        os.rename(tmp, os.path.join(opts.outdir, f"mail-{count}.json"))
        return "250 OK"


def factory():
    if opts.user:
        return SMTP(Handler(), authenticator=authenticator, auth_required=True,
                    auth_require_tls=False)
    return SMTP(Handler())


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())
