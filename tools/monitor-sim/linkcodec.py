"""The server link's codec, the monitoring server's side: the key derived from
the link pass phrase (LMD digest with its LBC finalisation), the enciphered
stream form (AES-128 in ECB order with the counted final block), Base64, the
packed (zlib) form, the frames and the package text."""

import base64
import binascii
import zlib

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

MASK = 0xFFFFFFFF

# Frame markers.
COMPRESSED = 0xBA
BEGIN = 0xB5
END = 0xA3

# Package text markers.
FIELD_END = b"\x83"
TABLE_BEGIN = b"\xab"
ROW_END = b"\xdf"
TABLE_END = b"\xbb"


# ---------------------------------------------------------------- key derivation

def _pi_fraction_bytes(count):
    """The first count bytes of the fractional part of pi in base 16."""
    guard = 64
    bits = count * 8 + guard
    one = 1 << bits

    def arctan_inverse(x):
        total = term = one // x
        x2 = x * x
        n = 1
        sign = -1
        while term:
            term //= x2
            total += sign * (term // (2 * n + 1))
            sign = -sign
            n += 1
        return total

    pi = 4 * (4 * arctan_inverse(5) - arctan_inverse(239))
    fraction = (pi - 3 * one) >> guard
    return fraction.to_bytes(count, "big")


_PI_DIGEST = _pi_fraction_bytes(256)


def _mix(a, b, c, d):
    a = (a + d) & MASK; d = (d + a) & MASK; a ^= a >> 7
    b = (b + a) & MASK; a = (a + b) & MASK; b ^= (b << 13) & MASK
    c = (c + b) & MASK; b = (b + c) & MASK; c ^= c >> 17
    d = (d + c) & MASK; c = (c + d) & MASK; d ^= (d << 9) & MASK
    a = (a + d) & MASK; d = (d + a) & MASK; a ^= a >> 3
    b = (b + a) & MASK; a = (a + b) & MASK; b ^= (b << 7) & MASK
    c = (c + b) & MASK; b = (b + c) & MASK; c ^= d >> 15
    d = (d + c) & MASK; c = (c + d) & MASK; d ^= (d << 11) & MASK
    return a, b, c, d


def _words(data):
    return [int.from_bytes(data[i:i + 4], "little") for i in range(0, len(data), 4)]


def _bytes(words):
    return b"".join(w.to_bytes(4, "little") for w in words)


def _lbc_subkeys(key):
    k0, k1, k2, k3 = _words(key)
    subkeys = []
    for seed in (0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC):
        a, b, c, d, e, f, g, h = k0, seed, k1, seed, k2, seed, k3, seed
        for _ in range(8):
            a ^= (b << 11) & MASK; d = (d + a) & MASK; b = (b + c) & MASK
            b ^= c >> 2; e = (e + b) & MASK; c = (c + d) & MASK
            c ^= (d << 8) & MASK; f = (f + c) & MASK; d = (d + e) & MASK
            d ^= e >> 16; g = (g + d) & MASK; e = (e + f) & MASK
            e ^= (f << 10) & MASK; h = (h + e) & MASK; f = (f + g) & MASK
            f ^= g >> 4; a = (a + f) & MASK; g = (g + h) & MASK
            g ^= (h << 8) & MASK; b = (b + g) & MASK; h = (h + a) & MASK
            h ^= a >> 9; c = (c + h) & MASK; a = (a + b) & MASK
        subkeys += [a, b, c, d, e, f, g, h]
    return subkeys


def _lbc_encrypt(subkeys, rounds, block):
    w0, w1, w2, w3 = _words(block)
    r0, r1, l0, l1 = w0, w1, w2, w3
    for r in range(rounds):
        a, b, c, d = _mix(r0, subkeys[2 * r], r1, subkeys[2 * r + 1])
        a, b, c, d = _mix(c, d, a, b)
        r0, r1, l0, l1 = l0 ^ a ^ b, l1 ^ c ^ d, r0, r1
    return _bytes([l0, l1, r0, r1])


def lmd_digest(data, size=16):
    digest = bytearray(_PI_DIGEST)
    key = bytearray(_bytes([0x55555555] * 4))
    state = {"dpos": 0, "kpos": 0}

    def update(chunk):
        for byte in chunk:
            digest[state["dpos"]] ^= byte
            state["dpos"] = (state["dpos"] + 1) % 256
            key[state["kpos"]] ^= byte
            state["kpos"] += 1
            if state["kpos"] == 8:
                k0, k1, k2, k3 = _words(key)
                a, b, c, d = k3, k2, k1, k0
                for _ in range(4):
                    a, b, c, d = _mix(a, b, c, d)
                key[:] = _bytes([a, b, c, d])
                state["kpos"] = 0

    update(data)
    update(b"\x01\x00\x00\x00\x00\x00\x00\x00"[:8 - state["kpos"]])
    subkeys = _lbc_subkeys(bytes(key))
    out = b"".join(_lbc_encrypt(subkeys, 8, bytes(digest[i:i + 16])) for i in range(0, 256, 16))
    return out[:max(0, min(size, 256))]


def link_key(passphrase):
    return lmd_digest(passphrase, 16)


def self_test():
    vectors = {
        b"": "0BD132AA831C56AC1F92E61084A342D2",
        b"abc": "2AA17BAA76A4C4CD4B73A5F934B4CC1A",
        b"abcdefghijklmnopqrstuvwxyz": "89527119E3CA8A0D2A8153095B885FBE",
    }
    assert _PI_DIGEST[:8] == bytes.fromhex("243F6A8885A308D3"), "pi digits"
    assert _PI_DIGEST[-4:] == bytes.fromhex("7C72E993"), "pi digits"
    for text, expected in vectors.items():
        got = lmd_digest(text).hex().upper()
        assert got == expected, (text, got)


# ---------------------------------------------------------------- cipher forms

class LinkCipher:
    def __init__(self, key):
        self._algorithm = algorithms.AES(key)

    def encrypt_stream(self, data):
        whole = len(data) // 16 * 16
        rest = len(data) - whole
        final = data[whole:] + bytes(15 - rest) + bytes([rest])
        encryptor = Cipher(self._algorithm, modes.ECB()).encryptor()
        return encryptor.update(data[:whole] + final) + encryptor.finalize()

    def decrypt_stream(self, data):
        usable = len(data) // 16 * 16
        if usable < 16:
            raise ValueError("Invalid file format")
        decryptor = Cipher(self._algorithm, modes.ECB()).decryptor()
        plain = decryptor.update(data[:usable]) + decryptor.finalize()
        count = min(plain[-1], 16)
        return plain[:-16] + plain[-16:][:count]

    def encrypt_string(self, text):
        return base64.b64encode(self.encrypt_stream(text))

    def decrypt_string(self, text):
        return self.decrypt_stream(base64.b64decode(text, validate=True))

    def pack(self, text):
        return base64.b64encode(self.encrypt_stream(zlib.compress(text, 9)))

    def unpack(self, packed):
        return zlib.decompress(self.decrypt_stream(base64.b64decode(packed, validate=True)))


def request_payload(data):
    """(compressed, Base64 payload) of a request as it came, or None while it
    cannot be whole yet (the client sends a request in one piece, but TCP may
    hand it over in more)."""
    compressed = data[:1] == bytes([COMPRESSED])
    payload = data[1:] if compressed else data
    if not payload or len(payload) % 4:
        return None
    try:
        raw = base64.b64decode(payload, validate=True)
    except binascii.Error:
        return None
    if len(raw) < 16 or len(raw) % 16:
        return None
    return compressed, payload


def reply_frame(cipher, text, compressed):
    if compressed:
        return bytes([COMPRESSED, BEGIN]) + cipher.pack(text) + bytes([END])
    return bytes([BEGIN]) + cipher.encrypt_string(text) + bytes([END])


# ---------------------------------------------------------------- package text

def parse_head(text):
    """(transaction name, {upper-cased head field: value}) of a request text."""
    name = b""
    fields = {}
    for element in text.split(FIELD_END)[:-1]:
        key, _, value = element.partition(b"=")
        if key == b"TRANSAC":
            name = value
        else:
            fields.setdefault(key.upper(), value)
    return name, fields


def package_text(name, head=(), tables=()):
    """head: [(name, value)]; tables: [(name, [[(field, value)]])]; bytes throughout."""
    out = [b"TRANSAC=", name, FIELD_END]
    for key, value in head:
        out += [key.upper(), b"=", value, FIELD_END]
    for table, rows in tables:
        out += [TABLE_BEGIN, b"TABELA=", table.upper(), ROW_END]
        for row in rows:
            for key, value in row:
                out += [key.upper(), b"=", value, FIELD_END]
            out.append(ROW_END)
        out.append(TABLE_END)
    return b"".join(out)
