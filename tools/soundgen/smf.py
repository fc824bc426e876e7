"""Minimal Standard MIDI File (format 1) writer.

Times are in ticks (PPQ ticks per quarter note). Only the handful of
event types our songs need are supported.
"""
import struct

PPQ = 480


def _vlq(value):
    """Encode an int as a MIDI variable-length quantity."""
    if value < 0:
        raise ValueError("negative delta time")
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name=""):
        self.name = name
        # (tick, order, data) — order makes note-offs sort before note-ons
        # that happen at the same tick, and setup before everything.
        self.events = []

    def add(self, tick, data, order=1):
        self.events.append((int(round(tick)), order, bytes(data)))

    # channel messages -------------------------------------------------
    def program(self, tick, ch, prog, bank=None):
        if bank is not None:
            self.add(tick, [0xB0 | ch, 0, bank], order=0)
            self.add(tick, [0xB0 | ch, 32, 0], order=0)
        self.add(tick, [0xC0 | ch, prog], order=0)

    def cc(self, tick, ch, num, val, order=0):
        self.add(tick, [0xB0 | ch, num, max(0, min(127, int(val)))], order)

    def bend(self, tick, ch, value):
        """value in -8192..8191"""
        v = max(0, min(16383, int(value) + 8192))
        self.add(tick, [0xE0 | ch, v & 0x7F, v >> 7], order=1)

    def note(self, tick, dur, ch, pitch, vel):
        pitch = int(pitch)
        if not 0 <= pitch <= 127:
            return
        vel = max(1, min(127, int(vel)))
        on = int(round(tick))
        off = max(on + 1, int(round(tick + dur)))
        self.add(on, [0x90 | ch, pitch, vel], order=2)
        self.add(off, [0x80 | ch, pitch, 0], order=1)

    # meta -------------------------------------------------------------
    def tempo(self, tick, bpm):
        us = int(round(60_000_000 / bpm))
        self.add(tick, [0xFF, 0x51, 0x03] + list(us.to_bytes(3, "big")), order=0)

    def time_signature(self, tick, num, den_pow2=2):
        self.add(tick, [0xFF, 0x58, 0x04, num, den_pow2, 24, 8], order=0)

    def encode(self):
        body = bytearray()
        if self.name:
            name = self.name.encode("ascii", "replace")
            body += _vlq(0) + bytes([0xFF, 0x03]) + _vlq(len(name)) + name
        last = 0
        for tick, _order, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            body += _vlq(tick - last) + data
            last = tick
        body += _vlq(0) + bytes([0xFF, 0x2F, 0x00])
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write_smf(path, tracks, ppq=PPQ):
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ppq))
        for t in tracks:
            f.write(t.encode())
