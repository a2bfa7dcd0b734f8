#!/usr/bin/env python3
"""A QVGPRS module standing in for the real one: it connects to the viewer's
GPRS port, authenticates and answers the viewer's commands from a scenario.

Packages: command (2 bytes), length field = payload + 2 (2 bytes), payload,
checksum = sum of every byte before it modulo 65536 (2 bytes); big-endian.

One module (default) reads commands on standard input, one per line, and
prints what happens on standard output, one event per line:

  READY                          started, about to connect
  CONNECTED / CLOSED             the TCP connection opened / ended
  REPLACING                      connect came while connected: that
                                 connection is closed (its CLOSED follows)
                                 before the new one opens
  RECV <ms> <cmd> <hex|-> ok|bad a package from the viewer (ms: monotonic
                                 milliseconds since start; bad: checksum)
  SENT <ms> <cmd> <hex|->        a package this module sent
  PART <ms> <cmd|raw> <bytes>    bytes written that are not a whole package
  RULES <hex>                    a whole rule set the viewer wrote
  KEEPALIVE <minutes>            the viewer's SetKeepAlive
  CONFIG 1|0                     the module entered / left configuration
                                 mode (it acknowledged SetCfgMode or
                                 ExitCfgMode); it stays so across links

Commands on standard input (<hex> "-" for an empty payload):

  auth [text]             send Auth (the configured fields, or the text)
  keepalive | asking      send KeepAlive " " | AskingToClose " "
  send <cmd> <hex>        one package
  sendmany <cmd>:<hex>... several packages in one write
  split <ms> <cmd> <hex>  one package in two writes, ms apart
  half <cmd> <hex>        only the first half of a package
  badsum <cmd> <hex>      a package with a wrong checksum
  raw <hex>               bytes as they are
  quiet | talk            stop / resume answering the viewer
  hold <n>                answer the viewer's next n packages, then keep the
                          answers to the following ones back (a module busy
                          at that step) until release
  release [n]             answer the packages kept back, in order, and go on
                          answering; with n, answer the n next and keep back
                          the following ones again, as hold n (one step of a
                          slow module at a time)
  close | connect         end / open the connection (connect while
                          connected ends the open one first: REPLACING)
  reset                   end the connection with a reset (RST) instead of
                          a close: what the viewer writes after it fails;
                          CLOSED once the reset has gone
  quit

The scenario is one JSON object (--scenario file or --scenario-json text);
every key may be left out:

  instruments     [[address, model], ...]: the InstrumentList answer, and
                  the InstrSearch answer when there is no "search"
  search          [[address, model], ...]: the InstrSearch answer
  setups          {"address": "<hex>"}: the GetSetup answer for an address;
                  other addresses get a frame of frame_length bytes
                  (address, model, counting bytes, 16-bit sum) whose model
                  comes from search or instruments (0 when not listed)
  frame_length    length of those frames (35)
  alarm_records   ["<hex>", ...]: 45-byte records answering GetAlarmInfo in
                  AlarmInfoAppend pieces of alarm_chunk records (2), the last
                  piece as AlarmInfoEnd, each after the viewer's OK; after
                  the OK to AlarmInfoEnd the module acknowledges GetAlarmInfo;
                  with none (left out or []) nothing is recorded and the
                  answer is the end mark alone: AlarmInfoEnd holding one
                  record whose day is 0xFF
  alarm_end_empty true: every piece as AlarmInfoAppend, then an empty
                  AlarmInfoEnd
  rules           "<hex>": the module's rule set ("ff"), answering GetAlarmCfg
                  in GetAlarmCfg pieces of rules_chunk bytes (100), the last
                  as GetAlarmCfgEnd, each after the viewer's OK; every whole
                  set the viewer writes (AddAlarm, or AddAlarmPageBegin to
                  AddAlarmPageEnd) replaces it, bytes as they came
  read_reports    [[after, cmd, "<hex>"], ...]: packages of the module's own
                  (an alarm report: AlarmInfoAppend 42, AlarmInfoEnd 43)
                  sent in the middle of its GetAlarmCfg answer, each after
                  that many of the answer's pieces (0: before the first),
                  each taking one of the viewer's OKs as a piece does
  refuse          [cmd, ...]: answer these with Ack_ERROR_QVCel "ERRO"
  too_many        [cmd, ...]: answer these with TooManyAlarms
  ignore          [cmd, ...]: leave these unacknowledged

InstrumentList, InstrSearch and GetSetup are answered from the scenario,
GetAlarmInfo and GetAlarmCfg with their pieces. SetCfgMode, ExitCfgMode,
SetRTC, SetFunction, SetKeepAlive, AddAlarm and the three page commands are
acknowledged with Ack_OK_QVCel (unless refuse, too_many or ignore name them),
AuthOK only with --conex 1. Anything else from the viewer gets no answer.

With --idle N the program is instead N connections that send nothing, as a
crowd that only holds the viewer's connections would; it raises its own limit
of open files for them. It prints IDLE <opened> <failed> once all N have been
tried, then takes these commands:

  count                   print OPEN <n>: how many the viewer has not closed
  open <n>                n more, then IDLE <opened> <failed> for them
  closeall                close every one, then print ALLCLOSED
  quit

With --count N the program is a crowd of N modules for the benchmark: each
authenticates with its own IMEI (--imei followed by its number), answers the
viewer's requests as a module without instruments, alarm records or rules
does (the settings acknowledged, the instrument list and a search empty, a
setup frame of 35 bytes, the alarm records' end mark, the rule set "ff"),
sends a KeepAlive every --keepalive seconds for --duration seconds and
measures the time to the viewer's reply; it prints KEEPALIVES, REPLIES, MISSING,
DROPPED (links the viewer ended before the run did), REQUESTS (the viewer's
answered), UNEXPECTED, LATENCY_MAX_MS and LATENCY_MEAN_MS, then DONE.
"""

import argparse
import asyncio
import json
import os
import resource
import random
import socket
import struct
import sys
import time

AUTH, AUTH_OK, SET_CFG_MODE, EXIT_CFG_MODE = 40, 15, 11, 17
INSTR_SEARCH, GET_SETUP, SET_FUNCTION = 3, 4, 5
ADD_ALARM, GET_ALARM_CFG, GET_ALARM_CFG_END = 6, 7, 8
PAGE_BEGIN, PAGE, PAGE_END = 12, 13, 14
SET_KEEP_ALIVE, ACK_OK, ACK_ERROR = 16, 18, 19
INSTRUMENT_LIST, SET_RTC, GET_ALARM_INFO = 21, 22, 23
ALARM_APPEND, ALARM_END = 42, 43
KEEP_ALIVE, ACK_OK_QVCEL, ACK_ERROR_QVCEL, TOO_MANY, ASKING = 48, 49, 50, 51, 52

START = time.monotonic()

# The record that ends a module's alarm records (day 0xFF, 45 bytes).
END_MARK = b"\xff" + bytes(44)


def now_ms():
    return int((time.monotonic() - START) * 1000)


def package(cmd, payload=b"", bad=False):
    body = struct.pack(">HH", cmd, len(payload) + 2) + payload
    total = (sum(body) + (1 if bad else 0)) & 0xFFFF
    return body + struct.pack(">H", total)


def hexa(data):
    return data.hex() if data else "-"


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def setup_frame(address, model, length):
    """A setup frame of the given length ending with its 16-bit sum."""
    body = bytes([address, model]) + bytes(i & 0xFF for i in range(max(length, 4) - 4))
    return body + struct.pack(">H", sum(body) & 0xFFFF)


class Module:
    """One module on one connection: its scenario and its answers."""

    def __init__(self, args, scenario):
        self.args = args
        self.scenario = scenario
        self.reader = None
        self.writer = None
        self.reading = None  # the read loop of the connection
        self.quiet = False
        self.answer_before_hold = None  # packages still answered before holding
        self.held = []  # (cmd, payload) whose answers are kept back
        self.last_sent = None
        self.pending = []  # pieces to send, each after the viewer's OK
        self.rule_pages = b""
        self.config_mode = False  # as the module's own state, across links

    # -- connection -----------------------------------------------------
    async def connect(self):
        if self.writer:
            # One module has one connection: the open one ends (its CLOSED
            # comes first) before the new one opens.
            say("REPLACING")
            reading = self.reading
            self.writer.transport.abort()
            self.writer = None
            await reading
        self.reader, self.writer = await asyncio.open_connection(self.args.host, self.args.port)
        say("CONNECTED")
        self.reading = asyncio.ensure_future(self.read_loop())
        if not self.args.no_auth:
            await self.auth()

    async def close(self):
        if self.writer:
            self.writer.close()
            self.writer = None

    async def reset(self):
        if not self.writer:
            return
        # A zero linger makes the close a reset; the read loop says CLOSED
        # once the socket has been closed.
        self.writer.get_extra_info("socket").setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        reading = self.reading
        self.writer.transport.abort()
        self.writer = None
        await reading

    async def write(self, data):
        if self.writer:
            self.writer.write(data)
            await self.writer.drain()

    async def send(self, cmd, payload=b"", bad=False):
        self.last_sent = cmd
        await self.write(package(cmd, payload, bad))
        say(f"SENT {now_ms()} {cmd} {hexa(payload)}")

    async def auth(self, text=None):
        if text is None:
            text = f"{self.args.imei};{self.args.version};CONEX={self.args.conex};ALARM=1;"
        await self.send(AUTH, text.encode("latin-1"))

    async def read_loop(self):
        reader = self.reader
        try:
            while True:
                head = await reader.readexactly(4)
                cmd, field = struct.unpack(">HH", head)
                rest = await reader.readexactly(field)
                data = head + rest
                payload = rest[:-2]
                good = (sum(data[:-2]) & 0xFFFF) == struct.unpack(">H", data[-2:])[0]
                say(f"RECV {now_ms()} {cmd} {hexa(payload)} {'ok' if good else 'bad'}")
                if self.quiet:
                    continue
                if self.answer_before_hold == 0:
                    self.held.append((cmd, payload))
                    continue
                if self.answer_before_hold is not None:
                    self.answer_before_hold -= 1
                await self.answer(cmd, payload)
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        say("CLOSED")
        if self.reader is reader:
            self.writer = None

    # -- answers ----------------------------------------------------------
    def refused(self, cmd):
        return cmd in self.scenario.get("refuse", [])

    async def ack(self, cmd):
        if self.refused(cmd):
            await self.send(ACK_ERROR_QVCEL, b"ERRO")
        elif cmd in self.scenario.get("too_many", []):
            await self.send(TOO_MANY, b" ")
        elif cmd not in self.scenario.get("ignore", []):
            await self.send(ACK_OK_QVCEL, b" ")
            if cmd in (SET_CFG_MODE, EXIT_CFG_MODE) and self.config_mode != (cmd == SET_CFG_MODE):
                self.config_mode = cmd == SET_CFG_MODE
                say(f"CONFIG {int(self.config_mode)}")

    async def send_next_piece(self):
        cmd, payload = self.pending.pop(0)
        await self.send(cmd, payload)

    def pieces(self, data, size, piece_cmd, end_cmd):
        chunks = [data[i : i + size] for i in range(0, len(data), size)] if size > 0 else [data]
        if not chunks:
            chunks = [b""]
        return [(piece_cmd, c) for c in chunks[:-1]] + [(end_cmd, chunks[-1])]

    async def answer(self, cmd, payload):
        sc = self.scenario
        if cmd in (AUTH_OK, SET_CFG_MODE) and payload == b"WELCOME":
            if cmd == SET_CFG_MODE or str(self.args.conex) == "1":
                await self.ack(cmd)
        elif cmd in (SET_CFG_MODE, EXIT_CFG_MODE, SET_RTC, SET_FUNCTION):
            await self.ack(cmd)
        elif cmd == SET_KEEP_ALIVE:
            say(f"KEEPALIVE {struct.unpack('>H', payload)[0] if len(payload) == 2 else -1}")
            await self.ack(cmd)
        elif cmd == INSTRUMENT_LIST:
            pairs = bytes(b for pair in sc.get("instruments", []) for b in pair)
            await self.send(INSTRUMENT_LIST, pairs)
        elif cmd == INSTR_SEARCH:
            found = sc.get("search", sc.get("instruments", []))
            await self.send(INSTR_SEARCH, bytes(b for pair in found for b in pair))
        elif cmd == GET_SETUP and payload:
            address = payload[0]
            frames = sc.get("setups", {})
            if str(address) in frames:
                frame = unhex(frames[str(address)])
            else:
                model = next((m for a, m in sc.get("search", sc.get("instruments", [])) if a == address), 0)
                frame = setup_frame(address, model, sc.get("frame_length", 35))
            await self.send(GET_SETUP, frame)
        elif cmd == GET_ALARM_INFO:
            # With nothing recorded the module still ends its records: one
            # record whose day is 0xFF.
            records = b"".join(unhex(r) for r in sc.get("alarm_records", [])) or END_MARK
            self.pending = self.pieces(records, 45 * sc.get("alarm_chunk", 2), ALARM_APPEND, ALARM_END)
            if sc.get("alarm_end_empty") and records:
                self.pending = [(ALARM_APPEND, c) for _, c in self.pending] + [(ALARM_END, b"")]
            await self.send_next_piece()
        elif cmd == GET_ALARM_CFG:
            rules = unhex(sc.get("rules", "ff"))
            self.pending = self.pieces(rules, sc.get("rules_chunk", 100), GET_ALARM_CFG, GET_ALARM_CFG_END)
            # The module's own packages in the middle of the answer, the
            # later places first so that each keeps its place.
            for after, own, hx in sorted(sc.get("read_reports", []), key=lambda r: r[0], reverse=True):
                self.pending.insert(min(after, len(self.pending)), (own, unhex(hx)))
            await self.send_next_piece()
        elif cmd == ACK_OK:
            if self.pending:
                await self.send_next_piece()
            elif self.last_sent == ALARM_END:
                await self.ack(GET_ALARM_INFO)
        elif cmd == ADD_ALARM:
            self.store_rules(payload)
            await self.ack(cmd)
        elif cmd == PAGE_BEGIN:
            self.rule_pages = payload
            await self.ack(cmd)
        elif cmd == PAGE:
            self.rule_pages += payload
            await self.ack(cmd)
        elif cmd == PAGE_END:
            self.store_rules(self.rule_pages + payload)
            self.rule_pages = b""
            await self.ack(cmd)

    def store_rules(self, data):
        self.scenario["rules"] = data.hex()
        say(f"RULES {hexa(data)}")

    # -- commands from standard input --------------------------------------
    async def command(self, line):
        words = line.split()
        if not words:
            return True
        verb, rest = words[0], words[1:]
        if verb == "auth":
            await self.auth(line[5:] if len(line) > 5 else None)
        elif verb == "keepalive":
            await self.send(KEEP_ALIVE, b" ")
        elif verb == "asking":
            await self.send(ASKING, b" ")
        elif verb == "send":
            await self.send(int(rest[0]), unhex(rest[1]))
        elif verb == "sendmany":
            data = b""
            for item in rest:
                cmd, hx = item.split(":")
                data += package(int(cmd), unhex(hx))
                say(f"SENT {now_ms()} {cmd} {hx}")
            await self.write(data)
        elif verb == "split":
            data = package(int(rest[1]), unhex(rest[2]))
            cut = len(data) // 2
            await self.write(data[:cut])
            await asyncio.sleep(int(rest[0]) / 1000)
            await self.write(data[cut:])
            say(f"SENT {now_ms()} {rest[1]} {rest[2]}")
        elif verb == "half":
            data = package(int(rest[0]), unhex(rest[1]))
            await self.write(data[: len(data) // 2])
            say(f"PART {now_ms()} {rest[0]} {len(data) // 2}")
        elif verb == "badsum":
            await self.send(int(rest[0]), unhex(rest[1]), bad=True)
        elif verb == "raw":
            await self.write(unhex(rest[0]))
            say(f"PART {now_ms()} raw {len(rest[0]) // 2}")
        elif verb == "quiet":
            self.quiet = True
        elif verb == "talk":
            self.quiet = False
        elif verb == "hold":
            self.answer_before_hold = int(rest[0])
        elif verb == "release":
            self.answer_before_hold = int(rest[0]) if rest else None
            held, self.held = self.held, []
            for cmd, payload in held:
                await self.answer(cmd, payload)
        elif verb == "close":
            await self.close()
        elif verb == "reset":
            await self.reset()
        elif verb == "connect":
            await self.connect()
        elif verb == "quit":
            return False
        return True


async def run_one(args, scenario):
    module = Module(args, scenario)
    say("READY")
    await module.connect()
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader(limit=1 << 22)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        if not line:
            break
        if not await module.command(line.decode("latin-1").strip()):
            break
    await module.close()


# The settings a module takes and acknowledges.
ACKNOWLEDGED = (SET_CFG_MODE, EXIT_CFG_MODE, SET_RTC, SET_FUNCTION, SET_KEEP_ALIVE, ADD_ALARM, PAGE_BEGIN, PAGE, PAGE_END)


def crowd_answer(cmd, payload):
    """What a module of the crowd (no instruments, no alarm records, the rule
    set "ff") sends for a request of the viewer; None for no answer."""
    if cmd in ACKNOWLEDGED:
        return package(ACK_OK_QVCEL, b" ")
    if cmd in (INSTRUMENT_LIST, INSTR_SEARCH):
        return package(cmd)
    if cmd == GET_SETUP and payload:
        return package(GET_SETUP, setup_frame(payload[0], 0, 35))
    if cmd == GET_ALARM_INFO:
        return package(ALARM_END, END_MARK)
    if cmd == GET_ALARM_CFG:
        return package(GET_ALARM_CFG_END, b"\xff")
    return None


async def crowd_member(args, index, stats, start_gate):
    """One module of the benchmark crowd: it answers the viewer's requests as
    a module does (the leave of configuration mode at its first link among
    them) and times the replies to its keep-alives."""
    imei = f"{args.imei}{index:04d}"
    await start_gate.wait()
    try:
        reader, writer = await asyncio.open_connection(args.host, args.port)
    except OSError:
        stats["failed"] += 1
        return
    auth = f"{imei};{args.version};CONEX=0;ALARM=1;".encode("latin-1")
    writer.write(package(AUTH, auth))
    await writer.drain()
    sent_at = None
    replies = asyncio.Queue()
    # What the viewer answers with OK (or ERROR), in the order sent: the
    # keep-alives and the end of the alarm records.
    owed = []
    ended = asyncio.Event()

    async def read():
        try:
            while True:
                head = await reader.readexactly(4)
                cmd, field = struct.unpack(">HH", head)
                payload = (await reader.readexactly(field))[:-2]
                if cmd in (ACK_OK, ACK_ERROR) and owed and owed[0] == ALARM_END:
                    owed.pop(0)
                    if cmd == ACK_OK:
                        writer.write(package(ACK_OK_QVCEL, b" "))
                    continue
                if cmd in (AUTH_OK, ACK_OK, ACK_ERROR):
                    if cmd != AUTH_OK and owed:
                        owed.pop(0)
                    await replies.put((cmd, time.monotonic()))
                    continue
                answer = crowd_answer(cmd, payload)
                if answer is None:
                    stats["unexpected"] += 1
                    continue
                stats["requests"] += 1
                if cmd == GET_ALARM_INFO:
                    owed.append(ALARM_END)
                writer.write(answer)
        except (asyncio.IncompleteReadError, ConnectionError):
            ended.set()
            await replies.put((None, time.monotonic()))

    reading = asyncio.ensure_future(read())
    cmd, _ = await replies.get()
    if cmd != AUTH_OK:
        stats["failed"] += 1
        writer.close()
        return
    # Spread the keep-alives of the crowd over the period.
    await asyncio.sleep(random.uniform(0, args.keepalive))
    end = time.monotonic() + args.duration
    while time.monotonic() < end and not ended.is_set():
        owed.append(KEEP_ALIVE)
        writer.write(package(KEEP_ALIVE, b" "))
        await writer.drain()
        sent_at = time.monotonic()
        stats["sent"] += 1
        try:
            cmd, at = await asyncio.wait_for(replies.get(), timeout=args.keepalive + 5)
        except asyncio.TimeoutError:
            stats["missing"] += 1
            continue
        if cmd != ACK_OK:
            stats["missing"] += 1
            break
        stats["replies"] += 1
        latency = (at - sent_at) * 1000
        stats["latencies"].append(latency)
        await asyncio.sleep(max(0.0, args.keepalive - (time.monotonic() - sent_at)))
    # The viewer ended the link before the run did.
    if ended.is_set():
        stats["dropped"] += 1
    writer.close()
    reading.cancel()


async def run_crowd(args):
    stats = {"sent": 0, "replies": 0, "missing": 0, "failed": 0, "dropped": 0, "requests": 0, "unexpected": 0,
             "latencies": []}
    gate = asyncio.Event()
    members = [asyncio.ensure_future(crowd_member(args, i, stats, gate)) for i in range(args.count)]
    say("READY")
    gate.set()
    await asyncio.gather(*members)
    lat = stats["latencies"]
    say(f"KEEPALIVES {stats['sent']}")
    say(f"REPLIES {stats['replies']}")
    say(f"MISSING {stats['missing'] + stats['failed']}")
    say(f"DROPPED {stats['dropped']}")
    say(f"REQUESTS {stats['requests']}")
    say(f"UNEXPECTED {stats['unexpected']}")
    say(f"LATENCY_MAX_MS {max(lat) if lat else 0:.1f}")
    say(f"LATENCY_MEAN_MS {sum(lat) / len(lat) if lat else 0:.1f}")
    say("DONE")


class IdleCrowd:
    """Connections that never send: each waits for the viewer to close it."""

    def __init__(self, args):
        self.args = args
        self.writers = []
        self.open = 0

    async def watch(self, reader):
        try:
            await reader.read()
        except ConnectionError:
            pass
        self.open -= 1

    async def connect(self, count):
        opened = failed = 0
        for _ in range(count):
            try:
                reader, writer = await asyncio.wait_for(
                    asyncio.open_connection(self.args.host, self.args.port), timeout=5
                )
            except (OSError, asyncio.TimeoutError):
                failed += 1
                continue
            opened += 1
            self.open += 1
            self.writers.append(writer)
            asyncio.ensure_future(self.watch(reader))
        say(f"IDLE {opened} {failed}")

    def close_all(self):
        for writer in self.writers:
            writer.close()
        self.writers = []


def raise_open_files(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))


async def run_idle(args):
    crowd = IdleCrowd(args)
    say("READY")
    await crowd.connect(args.idle)
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        words = line.decode("latin-1").split()
        if not line or words == ["quit"]:
            break
        if words == ["count"]:
            await asyncio.sleep(0)
            say(f"OPEN {crowd.open}")
        elif len(words) == 2 and words[0] == "open":
            raise_open_files(len(crowd.writers) + int(words[1]) + 64)
            await crowd.connect(int(words[1]))
        elif words == ["closeall"]:
            crowd.close_all()
            say("ALLCLOSED")
    crowd.close_all()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1", help="the viewer's address")
    parser.add_argument("--port", type=int, required=True, help="the viewer's GPRS port")
    parser.add_argument("--imei", default="356938035643809", help="the IMEI that Auth reports")
    parser.add_argument("--version", default="1.4.0.12", help="the firmware version that Auth reports")
    parser.add_argument("--conex", default="0", help="1: Auth says CONEX=1 (the module was woken by SMS)")
    parser.add_argument("--no-auth", action="store_true", help="connect without sending Auth")
    parser.add_argument("--scenario", help="the scenario as a JSON file")
    parser.add_argument("--scenario-json", help="the scenario as JSON text")
    parser.add_argument("--count", type=int, default=0, help="benchmark crowd of this many modules")
    parser.add_argument("--idle", type=int, default=0, help="this many connections that send nothing")
    parser.add_argument("--keepalive", type=float, default=10.0)
    parser.add_argument("--duration", type=float, default=60.0)
    args = parser.parse_args()
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    if args.scenario_json:
        scenario = json.loads(args.scenario_json)
    if args.idle > 0:
        raise_open_files(args.idle + 64)
        asyncio.run(run_idle(args))
    elif args.count > 0:
        asyncio.run(run_crowd(args))
    else:
        asyncio.run(run_one(args, scenario))


if __name__ == "__main__":
    main()
