#!/usr/bin/env python3
"""An SMTP server for the mail sender's tests and for trying it by hand.

Listens on 127.0.0.1 (an ephemeral port unless --port), plain or offering
STARTTLS with a certificate made at start, takes AUTH PLAIN and LOGIN, and
refuses on request. Events on standard output, one per line:

  PORT <n>                          the port it listens on
  CA <path>                         (with --tls) the file holding the CA certificate
  READY                             listening
  CONNECTED                         a client connected
  COMMAND <verb> tls=<0|1>          a command line arrived (its verb only)
  AUTH <mechanism> <login> <ok|refused>
  MESSAGE <json>                    a message was accepted: mail_from,
                                    mail_options (the MAIL FROM parameters),
                                    rcpt_tos, content (the raw data bytes as
                                    Latin-1 text, lines unstuffed), decoded (the
                                    message as Python's email package reads it:
                                    headers, addresses, parts, multiparts,
                                    defects), tls, login
  REFUSED <reason>                  a MAIL FROM or a message was refused as
                                    RFC 6152 and RFC 5322 have it (BODY, 8BIT)
  DROPPED <verb>                    the connection was closed on purpose
  HANGING <verb>                    that command will never be answered
  CLOSED                            a client went away
"""

import argparse
import asyncio
import base64
import datetime
import email
import email.header
import email.policy
import email.utils
import ipaddress
import json
import os
import ssl
import sys
import tempfile

try:
    from aiosmtpd.smtp import SMTP, AuthResult
except ImportError:
    # Debian installs aiosmtpd for the system's python3; another python3
    # first on PATH would not find it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

VERBS = ("GREETING", "HELO", "EHLO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT")


def say(line):
    print(line, flush=True)


def make_certificates(folder, host_names):
    """A CA and a server certificate it signs for host_names (names or IP
    addresses); returns (ca path, certificate path, key path)."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID

    now = datetime.datetime.utcnow()
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "smtp-sim test CA")])
    ca = (x509.CertificateBuilder().subject_name(ca_name).issuer_name(ca_name)
          .public_key(ca_key.public_key()).serial_number(x509.random_serial_number())
          .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
          .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
          .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                                       data_encipherment=False, key_agreement=False, key_cert_sign=True,
                                       crl_sign=True, encipher_only=False, decipher_only=False), critical=True)
          .sign(ca_key, hashes.SHA256()))

    names = []
    for name in host_names:
        try:
            names.append(x509.IPAddress(ipaddress.ip_address(name)))
        except ValueError:
            names.append(x509.DNSName(name))
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, host_names[0])]))
            .issuer_name(ca_name).public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
            .add_extension(x509.SubjectAlternativeName(names), critical=False)
            .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .sign(ca_key, hashes.SHA256()))

    paths = tuple(os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key"))
    with open(paths[0], "wb") as f:
        f.write(ca.public_bytes(serialization.Encoding.PEM))
    with open(paths[1], "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(paths[2], "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return paths


def has_8bit(data):
    return any(byte > 127 for byte in data)


# The transfer encodings by what they may hold: Base64 and quoted-printable
# hold 7-bit lines.
CODE_RANKS = {"7bit": 0, "quoted-printable": 0, "base64": 0, "8bit": 1, "binary": 2}


def transfer_encoding(part):
    return str(part.get("Content-Transfer-Encoding", "7bit")).strip().lower()


def multipart_label_defects(multipart):
    """What breaks RFC 2045 (6.4) in a multipart's transfer encoding: one
    other than 7bit, 8bit or binary, or one below what a part of it holds."""
    label = transfer_encoding(multipart)
    if label not in ("7bit", "8bit", "binary"):
        return [f"MultipartEncodingDefect({label!r})"]
    return [f"MultipartEncodingDefect({label!r} around {transfer_encoding(part)!r})"
            for part in multipart.get_payload()
            if CODE_RANKS.get(transfer_encoding(part), 2) > CODE_RANKS[label]]


def decoded(content):
    """The message as a mail reader sees it: the header texts and addresses
    decoded (RFC 2047), each leaf part's type, charset, transfer encoding,
    file name and its decoded text (or its bytes in Base64), each multipart's
    type and transfer encoding (None when it has no such header, read as
    7bit), and every defect the parser found, with a multipart whose label
    does not cover what it holds."""
    message = email.message_from_bytes(content, policy=email.policy.default)
    # The display names through the older parser: the newer one of Python
    # 3.11 keeps the blank between two adjacent encoded words of a display
    # name, which RFC 2047 (6.2) drops.
    raw = email.message_from_bytes(content, policy=email.policy.compat32)
    defects = [repr(defect) for defect in message.defects]
    headers, addresses = {}, {}
    for name in ("Subject", "From", "To", "Cc"):
        header = message[name]
        if header is None:
            continue
        headers[name] = str(header)
        defects += [f"{name}: {defect!r}" for defect in header.defects]
        if name != "Subject":
            addresses[name] = [[str(email.header.make_header(email.header.decode_header(display))), address]
                               for display, address in email.utils.getaddresses(raw.get_all(name))]
    parts, multiparts = [], []
    for part in message.walk():
        if part.is_multipart():
            multiparts.append({"type": part.get_content_type(),
                               "encoding": part.get("Content-Transfer-Encoding")})
            defects += multipart_label_defects(part)
            continue
        defects += [repr(defect) for defect in part.defects]
        entry = {
            "type": part.get_content_type(),
            "charset": part.get_content_charset(),
            "encoding": part.get("Content-Transfer-Encoding"),
            "filename": part.get_filename(),
        }
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        else:
            entry["data"] = base64.b64encode(part.get_payload(decode=True)).decode("ascii")
        parts.append(entry)
    return {"headers": headers, "addresses": addresses, "parts": parts, "multiparts": multiparts,
            "defects": defects}


def decoded_or_error(content):
    """decoded(), or what stopped the parser (a charset it does not know)."""
    try:
        return decoded(content)
    except (LookupError, ValueError, UnicodeError) as error:
        return {"error": repr(error)}


class Handler:
    def __init__(self, args):
        self.args = args

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.args.no_8bitmime:
            responses = [line for line in responses if line[4:].upper() != "8BITMIME"]
        return responses

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        # RFC 6152: BODY=8BITMIME only to a server that offers it.
        if "BODY=8BITMIME" in mail_options and self.args.no_8bitmime:
            say("REFUSED BODY")
            return "555 5.5.4 BODY=8BITMIME was not offered"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse_rcpt:
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        content = envelope.original_content
        head, _, body = content.partition(b"\r\n\r\n")
        # Header texts are 7-bit (RFC 5322); 8-bit body bytes only after
        # BODY=8BITMIME (RFC 6152).
        if has_8bit(head) or (has_8bit(body) and "BODY=8BITMIME" not in envelope.mail_options):
            say("REFUSED 8BIT")
            return "554 5.6.0 8-bit data in a 7-bit message"
        say("MESSAGE " + json.dumps({
            "mail_from": envelope.mail_from,
            "mail_options": envelope.mail_options,
            "rcpt_tos": envelope.rcpt_tos,
            "content": content.decode("latin-1"),
            "decoded": decoded_or_error(content),
            "tls": server.tls_in_use(),
            "login": session.auth_data.login.decode("latin-1") if session.auth_data else None,
        }))
        return "250 OK: queued"


class SimSMTP(SMTP):
    """aiosmtpd's server with every command seen first, for the faults."""

    def __init__(self, args, *a, **kw):
        super().__init__(*a, **kw)
        self.args = args
        for verb in VERBS[1:]:
            if verb in self._smtp_methods:
                self._smtp_methods[verb] = self._watched(verb, self._smtp_methods[verb])

    def tls_in_use(self):
        return self._tls_protocol is not None

    async def _fault(self, verb):
        """True when the command is taken over by a fault."""
        if verb == self.args.drop:
            say(f"DROPPED {verb}")
            self.transport.close()
            return True
        if verb == self.args.hang:
            say(f"HANGING {verb}")
            await asyncio.get_running_loop().create_future()
        return False

    def _watched(self, verb, method):
        async def run(arg):
            say(f"COMMAND {verb} tls={int(self.tls_in_use())}")
            if await self._fault(verb):
                return
            if verb == "STARTTLS" and self.args.refuse_starttls:
                await self.push("454 4.7.0 TLS not available due to temporary reason")
                return
            if verb == "STARTTLS" and self.args.inject_after_starttls:
                # A reply smuggled in before the handshake, in the same write.
                await self.push("220 Ready to start TLS\r\n250-smuggled")
                return
            await method(arg)
        return run

    async def _handle_client(self):
        say("CONNECTED")
        if await self._fault("GREETING"):
            return
        await super()._handle_client()

    def eof_received(self):
        # A client that closes its side ends the session.
        super().eof_received()
        return False

    def connection_lost(self, error):
        say("CLOSED")
        super().connection_lost(error)


def authenticator(args):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("latin-1")
        ok = login == args.user and auth_data.password.decode("latin-1") == args.password
        say(f"AUTH {mechanism} {login} {'ok' if ok else 'refused'}")
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return check


async def serve(args):
    context = None
    if args.tls:
        folder = args.cert_dir or tempfile.mkdtemp(prefix="smtp-sim-")
        os.makedirs(folder, exist_ok=True)
        ca, cert, key = make_certificates(folder, args.cert_host)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        say(f"CA {ca}")
    handler = Handler(args)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SimSMTP(args, handler, hostname="smtp-sim", tls_context=context, auth_require_tls=False,
                        authenticator=authenticator(args), loop=loop,
                        auth_exclude_mechanism=[m for m in ("PLAIN", "LOGIN") if args.auth_only not in (None, m)]),
        "127.0.0.1", args.port)
    say(f"PORT {server.sockets[0].getsockname()[1]}")
    say("READY")
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0, help="the port (0: an ephemeral one)")
    parser.add_argument("--tls", action="store_true", help="offer STARTTLS with a certificate made at start")
    parser.add_argument("--cert-host", nargs="+", default=["localhost", "127.0.0.1"],
                        help="the names and addresses the server certificate is made for")
    parser.add_argument("--cert-dir", help="where the certificates are written (default: a new temporary folder)")
    parser.add_argument("--user", default="usuario", help="the login AUTH accepts")
    parser.add_argument("--password", default="segredo", help="the password AUTH accepts (others get 535)")
    parser.add_argument("--auth-only", choices=("PLAIN", "LOGIN"), help="offer only this login method")
    parser.add_argument("--refuse-rcpt", action="append", default=[], help="refuse this recipient with 550")
    parser.add_argument("--refuse-starttls", action="store_true", help="answer STARTTLS with 454")
    parser.add_argument("--inject-after-starttls", action="store_true",
                        help="send plain text after the STARTTLS reply, in the same write, and no handshake")
    parser.add_argument("--no-8bitmime", action="store_true",
                        help="leave 8BITMIME out of the EHLO reply and refuse BODY=8BITMIME with 555")
    parser.add_argument("--drop", choices=VERBS, help="close the connection when this command arrives")
    parser.add_argument("--hang", choices=VERBS, help="never answer this command (GREETING: send no greeting)")
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
