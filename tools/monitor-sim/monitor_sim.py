#!/usr/bin/env python3
"""A monitoring server that speaks the viewer's server link, for tests and for
trying the viewer by hand. See README in this folder."""

import argparse
import asyncio
import json
import os
import sys
import zlib

import linkcodec

DEFAULT_PASSPHRASE = "B3E71C08A59D264F0E8B7C13D94A6E25"
NO_PACKAGE = b"Internal server error. No package to return."

FAULTS = ("slow", "trickle", "split", "merged", "junk-prefix", "junk-frame", "badbase64", "badzlib",
          "transerr", "drop", "drop-after", "silent", "mute", "flood", "bomb")


def text(value):
    return str(value).encode("cp1252")


class Scenario:
    """The instruments (ordered fields) and active alarms that DADOS_INSTR reports."""

    def __init__(self, instruments, alarms, profile):
        self.instruments = instruments  # [[(field bytes, value bytes)]]
        self.alarms = alarms
        self.profile = profile
        self._reply = None

    @classmethod
    def from_file(cls, path, profile):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        rows = lambda items: [[(text(k), text(v)) for k, v in item.items()] for item in items]
        if profile is None:
            profile = data.get("profile")
        return cls(rows(data.get("instruments", [])), rows(data.get("alarms", [])), profile)

    @classmethod
    def generated(cls, count, fields, profile):
        instruments = []
        for i in range(1, count + 1):
            row = [(b"endereco", text(i)), (b"id", text(1000 + i)), (b"status", b"0"),
                   (b"descricao", text(f"Instrumento {i}")), (b"modelo", text(1 + (i - 1) % 83)),
                   (b"tipo", b"-1")]
            for n in range(len(row), fields):
                row.append((text(f"valor{n}"), text(f"{(i * 7 + n) % 400 / 10 - 20:.1f}")))
            instruments.append(row[:max(fields, 1)])
        alarms = [[(b"addr", b"1"), (b"msg", b"Temperatura alta"), (b"extra", b"")]] if count else []
        return cls(instruments, alarms, profile)

    def reply(self, number=None):
        """The DADOS_INSTR reply; with a number, one that carries it as its head field NUMERO."""
        tables = [(b"DADOS_INSTR", self.instruments), (b"DADOS_ALARMES", self.alarms)]
        if number is not None:
            return linkcodec.package_text(b"DADOS_INSTR", [(b"NUMERO", text(number))], tables)
        if self._reply is None:
            self._reply = linkcodec.package_text(b"DADOS_INSTR", tables=tables)
        return self._reply

    def save_limits(self, fields):
        address = fields.get(b"ENDERECO", b"")
        for row in self.instruments:
            if dict(row).get(b"endereco") == address:
                limits = {k.lower(): v for k, v in fields.items() if k.startswith(b"ALARME")}
                row[:] = [(k, limits.pop(k.lower(), v)) for k, v in row] + sorted(limits.items())
                self._reply = None
                return True
        return False


class Server:
    def __init__(self, args):
        self.args = args
        key = bytes.fromhex(args.key) if args.key else linkcodec.link_key(text(args.passphrase))
        self.cipher = linkcodec.LinkCipher(key)
        if args.generate:
            count, fields = (int(n) for n in args.generate.split(":"))
            self.scenario = Scenario.generated(count, fields, args.profile)
        elif args.scenario:
            self.scenario = Scenario.from_file(args.scenario, args.profile)
            self.scenario_stamp = os.stat(args.scenario).st_mtime_ns
        else:
            self.scenario = Scenario([], [], args.profile)
        kind, _, arg = (args.fault or "").partition(":")
        if kind and kind not in FAULTS:
            raise SystemExit(f"unknown fault {kind}; one of {', '.join(FAULTS)}")
        self.fault, self.fault_arg = kind, arg
        self.bomb = self.make_bomb(int(arg or 65)) if kind == "bomb" else None
        self.polls = 0
        self.logins = 0
        self.connections = 0
        self.muted = False

    def say(self, line):
        if not self.args.quiet:
            print(line, flush=True)

    def fault_now(self):
        if not self.fault or self.polls < self.args.fault_from:
            return None
        if self.args.fault_count and self.polls >= self.args.fault_from + self.args.fault_count:
            return None
        return self.fault

    def make_bomb(self, mebibytes):
        """A compressed frame that inflates to the given size, made once at start."""
        inflated = b"TRANSAC=DADOS_INSTR\x83" + b"\x00" * (mebibytes << 20)
        packed = linkcodec.base64.b64encode(self.cipher.encrypt_stream(zlib.compress(inflated, 9)))
        return bytes([linkcodec.COMPRESSED, linkcodec.BEGIN]) + packed + bytes([linkcodec.END])

    def frame(self, reply, compressed):
        return linkcodec.reply_frame(self.cipher, reply, compressed)

    async def handle(self, reader, writer):
        port = writer.get_extra_info("sockname")[1]
        self.say(f"CONNECT {port}")
        self.connections += 1
        logged_in = False
        pending = b""
        try:
            if self.args.close_from and self.connections >= self.args.close_from:
                return
            while True:
                try:
                    chunk = await asyncio.wait_for(reader.read(1 << 16), self.args.idle_close)
                except asyncio.TimeoutError:
                    self.say("IDLE")
                    break
                if not chunk:
                    break
                pending += chunk
                request = linkcodec.request_payload(pending)
                if request is None:
                    continue
                pending = b""
                compressed, payload = request
                try:
                    plain = self.cipher.unpack(payload) if compressed else self.cipher.decrypt_string(payload)
                except (ValueError, zlib.error) as error:
                    self.say(f"BADREQUEST {error}")
                    continue
                name, fields = linkcodec.parse_head(plain)
                form = "compressed" if compressed else "plain"
                self.say(f"REQUEST {form} {name.decode('cp1252')} {plain.hex()}")
                if self.muted:
                    continue
                if self.args.reply_form != "same":
                    compressed = self.args.reply_form == "compressed"
                if name == b"LOGIN":
                    logged_in = await self.login(writer, fields, compressed)
                elif not logged_in:
                    writer.write(self.frame(linkcodec.package_text(name, [(b"TRANSERR", b"Login required")]),
                                            compressed))
                elif name == b"DADOS_INSTR":
                    self.polls += 1
                    if not await self.poll(writer, compressed):
                        break
                elif name == b"SALVA_ALARMES":
                    await self.save(writer, fields, compressed)
                else:
                    writer.write(self.frame(linkcodec.package_text(b"", [(b"TRANSERR", NO_PACKAGE)]), compressed))
                await writer.drain()
        except (ConnectionError, OSError):
            pass
        finally:
            self.say("CLOSE")
            writer.close()

    async def login(self, writer, fields, compressed):
        self.logins += 1
        user = fields.get(b"USER", b"")
        try:
            password = self.cipher.decrypt_string(fields.get(b"PWD", b""))
        except ValueError:
            password = None
        refused = self.args.refuse_login_from and self.logins >= self.args.refuse_login_from
        if refused or user != text(self.args.user) or password != text(self.args.password):
            self.say("LOGIN refused")
            writer.write(self.frame(linkcodec.package_text(b"LOGIN", [(b"TRANSERR", text(self.args.refusal))]),
                                    compressed))
            return False
        self.say(f"LOGIN accepted {user.decode('cp1252')}")
        head = [] if self.scenario.profile is None else [(b"perfil", text(self.scenario.profile))]
        writer.write(self.frame(linkcodec.package_text(b"LOGIN", head), compressed))
        return True

    async def save(self, writer, fields, compressed):
        self.say("SAVE " + " ".join(f"{k.decode()}={v.decode()}" for k, v in fields.items()))
        if self.args.slow_save:
            await asyncio.sleep(self.args.slow_save / 1000)
        if self.args.refuse_save:
            head = [(b"TRANSERR", text(self.args.refuse_save))]
        elif not self.scenario.save_limits(fields):
            head = [(b"TRANSERR", b"Instrument not found")]
        else:
            head = []
        writer.write(self.frame(linkcodec.package_text(b"SALVA_ALARMES", head), compressed))

    def reload_scenario(self):
        """With --watch, a scenario file that changed is read again before a poll is answered."""
        if not (self.args.watch and self.args.scenario):
            return
        try:
            stamp = os.stat(self.args.scenario).st_mtime_ns
            if stamp != self.scenario_stamp:
                self.scenario = Scenario.from_file(self.args.scenario, self.args.profile)
                self.scenario_stamp = stamp
                self.say("SCENARIO reloaded")
        except (OSError, ValueError) as error:
            self.say(f"SCENARIO kept ({error})")

    async def poll(self, writer, compressed):
        """Answers one DADOS_INSTR, with the fault of this poll; False closes the connection."""
        fault = self.fault_now()
        arg = self.fault_arg
        if fault:
            self.say(f"FAULT {fault} poll {self.polls}")
        self.reload_scenario()
        reply = self.scenario.reply(self.polls if self.args.number_replies else None)
        frame = self.frame(reply, compressed)
        if fault == "slow":
            await asyncio.sleep(int(arg or 1000) / 1000)
        elif fault == "trickle":
            for i in range(len(frame)):
                writer.write(frame[i:i + 1])
                await writer.drain()
                await asyncio.sleep(int(arg or 100) / 1000)
            return True
        elif fault == "split":
            pieces = max(2, int(arg or 3))
            step = -(-len(frame) // pieces)
            for i in range(0, len(frame), step):
                writer.write(frame[i:i + step])
                await writer.drain()
                await asyncio.sleep(0.05)
            return True
        elif fault == "merged":
            second = linkcodec.package_text(b"DADOS_INSTR", [(b"SEGUNDO", b"1")])
            frame += self.frame(second, compressed)
        elif fault == "junk-prefix":
            frame = b"junk before the frame" + frame
        elif fault == "junk-frame":
            writer.write(b"junk without a beginning" + bytes([linkcodec.END]))
            await writer.drain()
            await asyncio.sleep(0.1)
        elif fault == "badbase64":
            payload = frame[1:-1]
            frame = bytes([linkcodec.BEGIN]) + payload[:8] + b"\n" + payload[8:] + bytes([linkcodec.END])
        elif fault == "badzlib":
            packed = self.cipher.encrypt_string(b"this is not a zlib stream")
            frame = bytes([linkcodec.COMPRESSED, linkcodec.BEGIN]) + packed + bytes([linkcodec.END])
        elif fault == "transerr":
            error = text(arg or "Instruments are not available")
            frame = self.frame(linkcodec.package_text(b"DADOS_INSTR", [(b"TRANSERR", error)]), compressed)
        elif fault == "drop":
            return False
        elif fault == "silent":
            return True
        elif fault == "mute":
            self.muted = True
            return True
        elif fault == "flood":
            chunk = b"A" * (1 << 20)
            for _ in range(int(arg or 17)):
                writer.write(chunk)
                await writer.drain()
            return True
        elif fault == "bomb":
            frame = self.bomb
        writer.write(frame)
        await writer.drain()
        return fault != "drop-after"


async def serve(args):
    server = Server(args)
    listeners = []
    ports = [args.port] if args.ports <= 1 else [0] * args.ports
    for port in ports:
        listener = await asyncio.start_server(server.handle, args.host, port)
        listeners.append(listener)
        print(f"PORT {listener.sockets[0].getsockname()[1]}", flush=True)
    print("READY", flush=True)
    await asyncio.gather(*(listener.serve_forever() for listener in listeners))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port; the port is printed")
    parser.add_argument("--ports", type=int, default=1, help="listen on this many free ports")
    parser.add_argument("--user", default="admin")
    parser.add_argument("--password", default="admin")
    parser.add_argument("--passphrase", default=DEFAULT_PASSPHRASE, help="the link pass phrase")
    parser.add_argument("--key", help="the 16-byte AES key in hex, instead of deriving it")
    parser.add_argument("--print-key", action="store_true", help="print the derived key and exit")
    parser.add_argument("--scenario", help="JSON file of instruments and alarms")
    parser.add_argument("--watch", action="store_true", help="read the scenario file again when it changes")
    parser.add_argument("--generate", help="COUNT:FIELDS generated instruments instead of a scenario")
    parser.add_argument("--profile", help="the profile LOGIN reports (a scenario may give it)")
    parser.add_argument("--reply-form", choices=("same", "plain", "compressed"), default="same")
    parser.add_argument("--idle-close", type=float, default=120.0, help="seconds without a request")
    parser.add_argument("--fault", help="KIND[:ARG], one of: " + ", ".join(FAULTS))
    parser.add_argument("--fault-from", type=int, default=1, help="first poll (1-based) that gets the fault")
    parser.add_argument("--fault-count", type=int, default=0, help="polls that get it; 0 = every one")
    parser.add_argument("--number-replies", action="store_true",
                        help="each DADOS_INSTR reply carries its poll's number as the head field NUMERO")
    parser.add_argument("--refuse-login-from", type=int, default=0, help="refuse this LOGIN (1-based) and later")
    parser.add_argument("--close-from", type=int, default=0,
                        help="close this connection (1-based) and every later one as soon as it is accepted")
    parser.add_argument("--refusal", default="Invalid user or password")
    parser.add_argument("--refuse-save", help="answer SALVA_ALARMES with this TRANSERR text")
    parser.add_argument("--slow-save", type=int, default=0, help="answer SALVA_ALARMES after this many milliseconds")
    parser.add_argument("--quiet", action="store_true", help="print only the ports")
    args = parser.parse_args()
    linkcodec.self_test()
    if args.print_key:
        key = bytes.fromhex(args.key) if args.key else linkcodec.link_key(text(args.passphrase))
        print(key.hex().upper())
        return
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
