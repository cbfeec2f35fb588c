"""Local SMTP server for the e-mail tests.

Listens on 127.0.0.1 at a free port, prints "PORT <n>" on stdout once ready
and then serves until stdin closes. Every accepted message is decoded with
Python's own e-mail parser and written as <n>.json into --out, so that the
tests compare what a real mail reader sees.

  --cert/--key      offer STARTTLS with that certificate and require it
  --user/--password require AUTH with these credentials (UTF-8)
  --reject          answer every connection with 554 and close it, writing
                    conn-<n>.json per connection
"""
import argparse
import asyncio
import base64
import itertools
import json
import logging
import os
import socket
import ssl
import sys
import threading
import warnings
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Handler:
    def __init__(self, out):
        self.out = out
        self.count = itertools.count(1)

    async def handle_DATA(self, server, session, envelope):
        msg = BytesParser(policy=policy.default).parsebytes(envelope.original_content)
        parts = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            payload = part.get_payload(decode=True) or b""
            parts.append({
                "content_type": part.get_content_type(),
                "charset": part.get_content_charset() or "",
                "filename": part.get_filename() or "",
                "attachment": part.get_content_disposition() == "attachment",
                "text": part.get_content() if part.get_content_maintype() == "text" else "",
                "data": base64.b64encode(payload).decode("ascii"),
            })
        login = session.auth_data.login.decode("utf-8") if isinstance(session.auth_data, LoginPassword) else ""
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "subject": str(msg["subject"] or ""),
            "from": str(msg["from"] or ""),
            "to": str(msg["to"] or ""),
            "tls": session.ssl is not None,
            "login": login,
            "crlf_only": b"\n" not in envelope.original_content.replace(b"\r\n", b""),
            "raw_ascii": all(b < 128 for b in envelope.original_content),
            "parts": parts,
        }
        n = next(self.count)
        path = os.path.join(self.out, f"{n}.json")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.replace(path + ".tmp", path)
        return "250 OK"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if (isinstance(auth_data, LoginPassword) and auth_data.login == user
                and auth_data.password == password):
            return AuthResult(success=True, auth_data=auth_data)
        # handled=False lets the server answer 535; True would leave the client waiting.
        return AuthResult(success=False, handled=False)
    return check


async def reject_server(out, port):
    count = itertools.count(1)

    async def on_conn(reader, writer):
        n = next(count)
        with open(os.path.join(out, f"conn-{n}.json"), "w") as f:
            json.dump({"n": n}, f)
        writer.write(b"554 5.3.2 no service here\r\n")
        await writer.drain()
        writer.close()

    server = await asyncio.start_server(on_conn, "127.0.0.1", port)
    return server


def main():
    # Only real failures on the test's output.
    warnings.filterwarnings("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--reject", action="store_true")
    a = ap.parse_args()
    port = free_port()

    if a.reject:
        loop = asyncio.new_event_loop()
        server = loop.run_until_complete(reject_server(a.out, port))
        threading.Thread(target=loop.run_forever, daemon=True).start()
        print(f"PORT {port}", flush=True)
        sys.stdin.read()
        loop.call_soon_threadsafe(server.close)
        return

    kwargs = {}
    if a.cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)
        kwargs.update(tls_context=ctx, require_starttls=True)
    if a.user is not None:
        kwargs.update(authenticator=authenticator(a.user.encode("utf-8"), (a.password or "").encode("utf-8")),
                      auth_required=True, auth_require_tls=bool(a.cert))
    controller = Controller(Handler(a.out), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(f"PORT {port}", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
