"""Tiny composition engine: scales, chords, seeded melody writer and
accompaniment patterns, all producing notes on a beat grid that is turned
into a Standard MIDI File by smf.py.

Positions and durations are in beats (quarter notes). A song is a list of
8-bar sections; its last bar is written as a turnaround so that the end of
the song runs straight back into its first bar when looped.
"""
import math
import random

from smf import PPQ, Track, write_smf

MAJOR = [0, 2, 4, 5, 7, 9, 11]
ROMAN = {"I": 0, "ii": 1, "iii": 2, "IV": 3, "V": 4, "vi": 5, "vii": 6}

# General MIDI percussion keys (channel 10)
KICK, STICK, SNARE, CLAP = 36, 37, 38, 39
HAT, PEDAL_HAT, OPEN_HAT = 42, 44, 46
LOW_TOM, MID_TOM, HIGH_TOM = 45, 47, 50
CRASH, RIDE, TAMB, SPLASH, COWBELL = 49, 51, 54, 55, 56
HI_BONGO, LO_BONGO, CABASA, SHAKER, CLAVES = 60, 61, 69, 70, 75
WOOD_HI, WOOD_LO, TRIANGLE_MUTE, TRIANGLE = 76, 77, 80, 81

DRUM_VEL = {"X": 112, "x": 88, "o": 66, "-": 44}


class Chord:
    def __init__(self, symbol):
        self.symbol = symbol
        self.seventh = symbol.endswith("7")
        self.root = ROMAN[symbol.rstrip("7")]

    def degrees(self):
        d = [self.root, self.root + 2, self.root + 4]
        if self.seventh:
            d.append(self.root + 6)
        return d

    def pcs(self):
        return {d % 7 for d in self.degrees()}

    def has(self, deg):
        return deg % 7 in self.pcs()


def deg_pitch(tonic, deg):
    return tonic + 12 * (deg // 7) + MAJOR[deg % 7]


def parse_bar(text, meter):
    """'IV V' -> [(0, IV), (meter/2, V)]"""
    syms = text.split()
    step = meter / len(syms)
    return [(i * step, Chord(s)) for i, s in enumerate(syms)]


def chord_at(bar_chords, off):
    cur = bar_chords[0][1]
    for o, c in bar_chords:
        if o <= off + 1e-9:
            cur = c
    return cur


# ---------------------------------------------------------------- melody

RHYTHMS = {
    4: {
        "plain": [
            [(0, 1), (1, .5), (1.5, .5), (2, 1), (3, 1)],
            [(0, .5), (.5, .5), (1, 1), (2, .5), (2.5, .5), (3, 1)],
            [(0, 1.5), (1.5, .5), (2, 1), (3, .5), (3.5, .5)],
            [(0, .5), (.5, .5), (1, .5), (1.5, .5), (2, 1), (3, 1)],
            [(0, 1), (1, 1), (2, .5), (2.5, .5), (3, .5), (3.5, .5)],
        ],
        "bouncy": [
            [(0, .75), (.75, .25), (1, 1), (2, .75), (2.75, .25), (3, 1)],
            [(0, .5), (.5, .25), (.75, .25), (1, 1), (2, .5), (2.5, .5), (3, 1)],
            [(0, .75), (.75, .25), (1, .5), (1.5, .5), (2, 1.5), (3.5, .5)],
        ],
        "synco": [
            [(0, .5), (.5, 1), (1.5, .5), (2, .5), (2.5, 1), (3.5, .5)],
            [(0, 1.5), (1.5, 1), (2.5, .5), (3, 1)],
            [(.5, .5), (1, .5), (1.5, 1), (2.5, .5), (3, .5), (3.5, .5)],
            [(0, .5), (.5, .5), (1, .5), (1.5, 1), (2.5, 1.5)],
        ],
        "half": [[(0, 2), (2, 1), (3, 1)], [(0, 1), (1, 1), (2, 2)], [(0, 1.5), (1.5, .5), (2, 2)]],
        "full": [[(0, 3)], [(0, 2), (2, 1)], [(0, 2.5)]],
    },
    3: {
        "plain": [
            [(0, 1), (1, 1), (2, 1)],
            [(0, 1.5), (1.5, .5), (2, 1)],
            [(0, .5), (.5, .5), (1, 1), (2, 1)],
            [(0, 1), (1, .5), (1.5, .5), (2, 1)],
        ],
        "bouncy": [[(0, 2), (2, .5), (2.5, .5)], [(0, 1), (1, 2)]],
        "synco": [[(0, .5), (.5, 1), (1.5, 1.5)]],
        "half": [[(0, 2), (2, 1)], [(0, 2)]],
        "full": [[(0, 3)], [(0, 2)]],
    },
}


class MelodyWriter:
    def __init__(self, rng, meter, lo=-3, hi=10, styles=("plain",)):
        self.rng = rng
        self.meter = meter
        self.lo, self.hi = lo, hi
        lib = RHYTHMS[meter]
        self.pool = [r for s in styles for r in lib[s]]
        self.half = lib["half"]
        self.full = lib["full"]
        self.direction = 1

    def strong(self, off):
        if self.meter == 3:
            return off == 0
        return off in (0, 2)

    def _weight_move(self, prev, cand):
        d = abs(cand - prev)
        w = {0: .5, 1: 3.0, 2: 3.5, 3: 2.2, 4: 1.2, 5: .35}.get(d, .02)
        if (cand - prev) * self.direction > 0:
            w *= 1.6
        mid = (self.lo + self.hi) / 2
        if abs(cand - mid) > (self.hi - self.lo) * .35:
            w *= .55
        return w

    def pick(self, prev, chord, off, target=None):
        rng = self.rng
        if target is not None:
            cands = [d for d in range(self.lo, self.hi + 1) if d % 7 == target % 7]
            return min(cands, key=lambda d: abs(d - prev))
        if self.strong(off) or off == int(off) and rng.random() < .5:
            cands = [d for d in range(self.lo, self.hi + 1) if chord.has(d)]
        else:
            cands = [d for d in range(prev - 2, prev + 3) if self.lo <= d <= self.hi]
        weights = [self._weight_move(prev, c) * (1.4 if chord.has(c) else 1.0) for c in cands]
        choice = rng.choices(cands, weights)[0]
        if choice >= self.hi - 1:
            self.direction = -1
        elif choice <= self.lo + 1:
            self.direction = 1
        elif rng.random() < .3:
            self.direction = -self.direction
        return choice

    def bar(self, rhythm, bar_chords, prev, cadence=None):
        out = []
        for i, (off, dur) in enumerate(rhythm):
            chord = chord_at(bar_chords, off)
            target = cadence if (cadence is not None and i == 0) else None
            if cadence is not None and i > 0:
                # after the cadence note, only neighbour/chord tones
                target = None
            prev = self.pick(prev, chord, off, target)
            out.append((off, dur, prev))
        return out, prev

    @staticmethod
    def snap(notes, bar_chords, writer):
        """Re-use a bar over different chords: pull strong notes to chord tones."""
        out = []
        for off, dur, d in notes:
            chord = chord_at(bar_chords, off)
            if writer.strong(off) and not chord.has(d):
                d = min((d - 1, d + 1), key=lambda x: (not chord.has(x), abs(x - (writer.lo + writer.hi) / 2)))
            out.append((off, dur, d))
        return out

    def section(self, chords, start=4, ending="full", lead_in=None):
        """8 bars: a b a' half | a b c end. Returns list of bars of (off, dur, deg).

        ending: 'full' (land on the tonic), 'half' (land on V) or 'turn'
        (a run that leads into the degree `lead_in` at the next downbeat).
        """
        rng = self.rng
        ra, rb, rc = rng.sample(self.pool, 3)
        bars = []
        prev = start
        b0, prev = self.bar(ra, chords[0], prev)
        b1, prev = self.bar(rb, chords[1], prev)
        b2, prev = self.bar(ra, chords[2], prev)
        b2 = self.snap(b0, chords[2], self) if rng.random() < .5 else b2
        prev = b2[-1][2]
        half_target = rng.choice([d for d in chord_at(chords[3], 0).degrees()])
        b3, prev = self.bar(rng.choice(self.half), chords[3], prev, cadence=half_target)
        bars += [b0, b1, b2, b3]
        b4 = self.snap(b0, chords[4], self)
        b5 = self.snap(b1, chords[5], self)
        prev = b5[-1][2]
        b6, prev = self.bar(rc, chords[6], prev)
        bars += [b4, b5, b6]
        if ending == "turn":
            bars.append(self.turn(chords[7], prev, lead_in))
        else:
            tgt = 0 if ending == "full" else 4
            b7, _ = self.bar(rng.choice(self.full), chords[7], prev, cadence=tgt)
            bars.append(b7[:1] if ending == "full" else b7)
        return bars

    def turn(self, bar_chords, prev, lead_in):
        """Last bar of the song: a chord tone then a scale run into lead_in."""
        m = self.meter
        chord = chord_at(bar_chords, 0)
        first = min((d for d in range(self.lo, self.hi + 1) if chord.has(d)), key=lambda d: abs(d - prev))
        run_len = 4 if m == 4 else 3
        step = -1 if first > lead_in else 1
        # approach from the side we are on, end one step from lead_in
        run = [lead_in - step * (run_len - i) for i in range(run_len)]
        notes = [(0, 1 if m == 3 else 1.5, first)]
        start = m - run_len * .5
        notes += [(start + i * .5, .5, d) for i, d in enumerate(run)]
        return notes


# ---------------------------------------------------------------- song

class Part:
    def __init__(self, name, ch, program, vol=100, pan=64, reverb=40, chorus=0, bank=None, transpose=0):
        self.name, self.ch, self.program = name, ch, program
        self.vol, self.pan, self.reverb, self.chorus = vol, pan, reverb, chorus
        self.bank, self.transpose = bank, transpose


class Song:
    def __init__(self, title, tonic, bpm, meter=4, swing=.5, seed=1):
        self.title, self.tonic, self.bpm, self.meter = title, tonic, bpm, meter
        self.swing = swing
        self.rng = random.Random(seed)
        self.parts = {}
        self.notes = []  # (part, beat, dur, pitch, vel)
        self.bars = 0
        self.harmony = []  # per bar: [(off, Chord)]

    # basic building blocks ---------------------------------------------
    def part(self, name, *a, **kw):
        self.parts[name] = Part(name, *a, **kw)

    def add(self, part, beat, dur, pitch, vel):
        self.notes.append((part, beat, dur, pitch, vel))

    def hum(self, vel, spread=6):
        return vel + self.rng.randint(-spread, spread)

    def bar_beat(self, bar):
        return bar * self.meter

    @property
    def length_beats(self):
        return self.bars * self.meter

    def seconds(self):
        return self.length_beats * 60.0 / self.bpm

    def voicing(self, chord, lo, spread=False):
        pcs = [(self.tonic + MAJOR[d % 7]) % 12 for d in chord.degrees()]
        out = []
        for pc in pcs:
            p = lo + ((pc - lo) % 12)
            out.append(p)
        out.sort()
        if spread and len(out) >= 3:
            out[1] += 12
            out.sort()
        return out

    def root_pitch(self, chord, lo):
        pc = (self.tonic + MAJOR[chord.root % 7]) % 12
        return lo + ((pc - lo) % 12)

    def fifth_pitch(self, chord, lo):
        pc = (self.tonic + MAJOR[(chord.root + 4) % 7]) % 12
        return lo + ((pc - lo) % 12)

    # MIDI --------------------------------------------------------------
    def _swing(self, beat):
        if abs(self.swing - .5) < 1e-9:
            return beat
        whole = math.floor(beat + 1e-9)
        f = beat - whole
        if f <= .5:
            f2 = f * self.swing / .5
        else:
            f2 = self.swing + (f - .5) * (1 - self.swing) / .5
        return whole + f2

    def write_midi(self, path, passes=1, tail_beats=0):
        """Write the song `passes` times back to back (used to render a
        seamless loop: the middle pass already carries the decay of the
        end of the pass before it)."""
        conductor = Track(self.title)
        conductor.tempo(0, self.bpm)
        conductor.time_signature(0, self.meter, 2)
        tracks = [conductor]
        by_part = {}
        for p in self.parts.values():
            t = Track(p.name)
            if p.ch == 9:
                t.program(0, p.ch, p.program)
            else:
                t.program(0, p.ch, p.program, bank=p.bank if p.bank is not None else 0)
            t.cc(0, p.ch, 7, p.vol)
            t.cc(0, p.ch, 10, p.pan)
            t.cc(0, p.ch, 91, p.reverb)
            t.cc(0, p.ch, 93, p.chorus)
            t.bend(0, p.ch, 0)
            by_part[p.name] = t
            tracks.append(t)
        L = self.length_beats
        for k in range(passes):
            for part, beat, dur, pitch, vel in self.notes:
                p = self.parts[part]
                s = self._swing(beat) + k * L
                e = self._swing(beat + dur) + k * L
                by_part[part].note(s * PPQ, max(.05, (e - s) * .97) * PPQ, p.ch, pitch + p.transpose, vel)
        # a silent marker at the very end so the file lasts long enough
        end = (passes * L + tail_beats) * PPQ
        conductor.add(end, [0xFF, 0x01, 0x01, ord(".")], order=0)
        write_smf(path, tracks)


# ---------------------------------------------------------------- arranging

def place_melody(song, part, bar, bars, vel=96, octave=0, accent=10):
    for i, notes in enumerate(bars):
        base = song.bar_beat(bar + i)
        for off, dur, deg in notes:
            v = vel + (accent if off == 0 else 0) - (8 if off != int(off) else 0)
            song.add(part, base + off, dur, deg_pitch(song.tonic, deg) + 12 * octave, song.hum(v, 5))


def place_harmony(song, bar, chords):
    for i, c in enumerate(chords):
        idx = bar + i
        while len(song.harmony) <= idx:
            song.harmony.append(None)
        song.harmony[idx] = c
    song.bars = max(song.bars, bar + len(chords))


def bass_line(song, part, bar, chords, style, lo=36, vel=92):
    m = song.meter
    for i, bc in enumerate(chords):
        base = song.bar_beat(bar + i)
        nxt = song.harmony[(bar + i + 1) % len(song.harmony)] if song.harmony else None
        if nxt is None:
            nxt = bc
        for j, (off, ch) in enumerate(bc):
            seg = (bc[j + 1][0] if j + 1 < len(bc) else m) - off
            r = song.root_pitch(ch, lo)
            f = song.fifth_pitch(ch, lo)
            if f < r:
                f += 12 if f + 12 - r <= 7 else 0
            if style == "waltz":
                song.add(part, base + off, .9, r, song.hum(vel + 6))
                if seg >= 3:
                    song.add(part, base + off + 2, .6, f if i % 2 else r + 12, song.hum(vel - 18))
            elif style == "root5":
                song.add(part, base + off, min(seg, 2) * .8, r, song.hum(vel + 6))
                if seg >= 3:
                    song.add(part, base + off + 2, .8, f, song.hum(vel - 6))
                    song.add(part, base + off + 3.5, .4, r + 12 if (i % 2) else f, song.hum(vel - 16))
                elif seg == 2:
                    song.add(part, base + off + 1.5, .4, r + 12, song.hum(vel - 16))
            elif style == "bounce":
                song.add(part, base + off, .45, r, song.hum(vel + 6))
                song.add(part, base + off + .5, .3, r + 12, song.hum(vel - 20))
                if seg >= 2:
                    song.add(part, base + off + 1, .45, f, song.hum(vel - 4))
                    song.add(part, base + off + 1.5, .3, r, song.hum(vel - 18))
                if seg >= 4:
                    song.add(part, base + off + 2, .45, r, song.hum(vel))
                    song.add(part, base + off + 2.5, .3, r + 12, song.hum(vel - 20))
                    song.add(part, base + off + 3, .45, f, song.hum(vel - 4))
                    song.add(part, base + off + 3.5, .3, f + 2 if f + 2 - r < 12 else r + 7, song.hum(vel - 18))
            elif style == "walk":
                nr = song.root_pitch(chord_at(nxt, 0), lo)
                tones = [r, song.voicing(ch, r)[1], f]
                steps = int(seg)
                seq = tones[:max(1, steps - 1)]
                while len(seq) < steps - 1:
                    seq.append(r + 12)
                # chromatic approach to next root on the last beat
                if steps >= 2:
                    approach = nr - 1 if (bar + i) % 2 else nr + 2
                    seq.append(approach)
                for k, p in enumerate(seq[:steps]):
                    song.add(part, base + off + k, .85, p, song.hum(vel - (0 if k == 0 else 10)))
            elif style == "calypso":  # 3-3-2
                for k, (o, d, p) in enumerate([(0, 1.2, r), (1.5, .9, f), (3, .45, r + 12), (3.5, .4, f)]):
                    if o < seg:
                        song.add(part, base + off + o, d, p, song.hum(vel - (0 if k == 0 else 8)))


def comp(song, part, bar, chords, style, lo=60, vel=70):
    m = song.meter
    for i, bc in enumerate(chords):
        base = song.bar_beat(bar + i)
        for j, (off, ch) in enumerate(bc):
            seg = (bc[j + 1][0] if j + 1 < len(bc) else m) - off
            v = song.voicing(ch, lo)
            if style == "offbeat":
                for o in [x + .5 for x in range(int(seg))]:
                    for p in v:
                        song.add(part, base + off + o, .25, p, song.hum(vel))
            elif style == "waltz":  # pah-pah on 2 and 3
                for o in (1, 2):
                    if o < seg:
                        for p in v:
                            song.add(part, base + off + o, .6, p, song.hum(vel - (6 if o == 2 else 0)))
            elif style == "block":
                pattern = [(0, 1.4, 0), (1.5, .9, -10), (2.5, .4, -14), (3, .9, -6)]
                for o, d, dv in pattern:
                    if o < seg:
                        for p in v:
                            song.add(part, base + off + o, d, p, song.hum(vel + dv))
            elif style == "shuffle":  # swung piano stabs
                for o, d, dv in [(0, .4, 0), (1.5, .4, -6), (2, .4, -4), (3.5, .4, -10)]:
                    if o < seg:
                        for p in song.voicing(ch, lo, spread=True):
                            song.add(part, base + off + o, d, p, song.hum(vel + dv))
            elif style == "strum":
                pat = [(0, .9, 0), (1, .4, -12), (1.5, .4, -8), (2.5, .4, -6), (3, .4, -12), (3.5, .4, -8)]
                for o, d, dv in pat:
                    if o < seg:
                        down = (o * 2) % 2 == 0
                        order = v + [v[0] + 12] if down else list(reversed(v + [v[0] + 12]))
                        for k, p in enumerate(order):
                            song.add(part, base + off + o + k * .02, d, p, song.hum(vel + dv))
            elif style == "arp":
                tones = v + [x + 12 for x in v]
                n = int(seg * 2)
                seq = tones + list(reversed(tones[1:-1]))
                for k in range(n):
                    song.add(part, base + off + k * .5, .45, seq[k % len(seq)], song.hum(vel - (0 if k % 2 == 0 else 10)))
            elif style == "pad":
                for p in v:
                    song.add(part, base + off, seg * .98, p, song.hum(vel, 2))
            elif style == "sparkle":  # little high chord-tone twinkles
                choices = v + [x + 12 for x in v]
                for o in range(int(seg)):
                    if song.rng.random() < .55:
                        o2 = o + (.5 if song.rng.random() < .5 else 0)
                        song.add(part, base + off + o2, .4, song.rng.choice(choices), song.hum(vel))


def drums(song, part, bar, nbars, patterns, fill=None, crash=True):
    """patterns: {note: 'x.o.'...} — the string length sets the grid."""
    m = song.meter
    for i in range(nbars):
        base = song.bar_beat(bar + i)
        pat = fill if (fill is not None and i == nbars - 1) else patterns
        for note, s in pat.items():
            step = m / len(s)
            for k, c in enumerate(s):
                if c in DRUM_VEL:
                    song.add(part, base + k * step, step * .9, note, song.hum(DRUM_VEL[c], 5))
    if crash:
        song.add(part, song.bar_beat(bar), 1, SPLASH if crash == "splash" else CRASH, song.hum(70, 3))
