#!/usr/bin/env python3
"""The two SOAP SMS gateways the plug-ins speak to, over HTTPS on 127.0.0.1,
for tests and for trying the plug-ins by hand. See README in this folder.

Paths: /lyra answers MPG_Send_SMS (document style), /pella answers sendSms
(remote-procedure-call style). Every request is printed as one REQUEST line
(JSON: path, soapaction, content_type, body); what the next request gets is
chosen with commands on standard input, each acknowledged with an ACK line:

  answer lyra|pella <text>   the result text of every later reply (default "0"
                             for lyra, "000 - Message Sent" for pella)
  fault <text>               the next reply: a SOAP fault with that faultstring
  http <code>                the next reply: that HTTP status with an HTML page
  raw <text>                 the next reply: the text as it is (status 200)
  slow <seconds>             the next reply comes after that many seconds
  big <bytes>                the next reply: a valid envelope padded to that size
  drop                       the next request: the connection closes unanswered
  quit                       ends the simulator
"""

import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
from xml.sax.saxutils import escape

ENVELOPE_NS = "http://schemas.xmlsoap.org/soap/envelope/"


def make_certificate(folder, name):
    """A self-signed certificate for the name (an IP address or a host name)."""
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        alt = f"IP:{name}" if name.replace(".", "").isdigit() else f"DNS:{name}"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", f"/CN={name}", "-addext", f"subjectAltName={alt}"],
                       check=True, capture_output=True)
    return cert, key


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.results = {"lyra": "0", "pella": "000 - Message Sent"}
        self.next = None  # (kind, argument) for the next request only

    def take_next(self):
        with self.lock:
            chosen, self.next = self.next, None
            return chosen


STATE = State()


def emit(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def result_envelope(service, text, namespace="urn:gateway-sim"):
    value = escape(text)
    if service == "lyra":
        return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="{ENVELOPE_NS}">'
                f'<soap:Body><MPG_Send_SMSResponse xmlns="{namespace}"><MPG_Send_SMSResult>{value}'
                "</MPG_Send_SMSResult></MPG_Send_SMSResponse></soap:Body></soap:Envelope>")
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            f'<soapenv:Envelope xmlns:soapenv="{ENVELOPE_NS}" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soapenv:Body>'
            '<ns1:sendSmsResponse soapenv:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/" '
            f'xmlns:ns1="{namespace}"><sendSmsReturn xsi:type="xsd:string">{value}</sendSmsReturn>'
            "</ns1:sendSmsResponse></soapenv:Body></soapenv:Envelope>")


def fault_envelope(text):
    return (f'<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="{ENVELOPE_NS}"><soap:Body>'
            f"<soap:Fault><faultcode>soap:Server</faultcode><faultstring>{escape(text)}</faultstring>"
            "</soap:Fault></soap:Body></soap:Envelope>")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length).decode("utf-8", errors="replace")
        service = self.path.strip("/")
        emit("REQUEST " + json.dumps({"path": self.path, "soapaction": self.headers.get("SOAPAction"),
                                      "content_type": self.headers.get("Content-Type"), "body": body}))
        chosen = STATE.take_next()
        kind, argument = chosen if chosen else (None, None)
        if kind == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if kind == "slow":
            time.sleep(float(argument))
            kind = None
        status, payload = 200, None
        if kind == "fault":
            status, payload = 500, fault_envelope(argument)
        elif kind == "http":
            status, payload = int(argument), "<html><body>error</body></html>"
        elif kind == "raw":
            payload = argument
        else:
            with STATE.lock:
                text = STATE.results.get(service, "")
            payload = result_envelope(service, text)
            if kind == "big":
                payload = payload.replace("<soap", "<!--" + "x" * int(argument) + "--><soap", 1) \
                    if service == "lyra" else payload.replace("<soapenv:Body>",
                                                              "<!--" + "x" * int(argument) + "--><soapenv:Body>", 1)
        data = payload.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass


def read_commands(server):
    for line in sys.stdin:
        words = line.rstrip("\n").split(" ", 2)
        command = words[0]
        if command == "quit":
            break
        if command == "answer" and len(words) >= 2:
            with STATE.lock:
                STATE.results[words[1]] = words[2] if len(words) > 2 else ""
        elif command in ("fault", "http", "raw", "slow", "big"):
            with STATE.lock:
                STATE.next = (command, line.rstrip("\n")[len(command) + 1:])
        elif command == "drop":
            with STATE.lock:
                STATE.next = ("drop", None)
        else:
            emit("UNKNOWN " + line.strip())
            continue
        emit("ACK " + command)
    server.shutdown()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--cert-dir", required=True,
                        help="folder of cert.pem and key.pem; made (self-signed) when missing")
    parser.add_argument("--cert-name", default="127.0.0.1", help="the name the made certificate is for")
    args = parser.parse_args()
    cert, key = make_certificate(args.cert_dir, args.cert_name)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.daemon_threads = True
    threading.Thread(target=read_commands, args=(server,), daemon=True).start()
    emit(f"PORT {server.server_address[1]}")
    emit(f"CERT {cert}")
    emit("READY")
    server.serve_forever()


if __name__ == "__main__":
    main()
