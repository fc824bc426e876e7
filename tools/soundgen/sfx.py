"""Sound effects: sox synthesis (pops, bonks, sparkles) and two short MIDI
jingles rendered like the music. Each effect is trimmed, faded, peak
normalised to about -3 dBFS and encoded mono."""
import os
import subprocess

from smf import PPQ, Track, write_smf

RATE = 44100
PEAK_DB = -3.0


def sox(*args):
    subprocess.run(["sox", "-V1", "-R", *map(str, args)], check=True)


def tone(path, length, wave, freq, decay_db=40, vol=1.0, delay=0.0, extra=()):
    """One synthesised voice with an exponential decay over `length`,
    optionally delayed by `delay` seconds."""
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, path,
        "synth", length, wave, freq,
        "synth", length, "exp", "amod", 1.0 / length, 0, 0, 1, max(1, int(decay_db / 2)),
        "fade", "t", 0.0015, *extra, "vol", vol, "pad", delay, 0)


def noise(path, length, colour="whitenoise", decay_db=40, vol=1.0, delay=0.0, extra=()):
    sox("-n", "-r", RATE, "-c", 1, "-b", 16, path,
        "synth", length, colour,
        "synth", length, "exp", "amod", 1.0 / length, 0, 0, 1, max(1, int(decay_db / 2)),
        *extra, "vol", vol, "pad", delay, 0)


def mix(out, parts):
    if len(parts) == 1:
        sox(parts[0], out)
    else:
        sox("-m", *parts, out)


def finish(src, dst_wav, length, fade_out, extra=()):
    """Drop leading silence, cut to length, fade, normalise to PEAK_DB."""
    sox(src, "-r", RATE, "-c", 1, "-b", 16, dst_wav, "remix", "-",
        "silence", 1, "1s", "-60d", "highpass", 25, *extra,
        "trim", 0, length, "fade", "t", 0.002, length, fade_out, "norm", PEAK_DB)


# ----------------------------------------------------------------- effects

def button(tmp):
    a = os.path.join(tmp, "btn_a.wav")
    b = os.path.join(tmp, "btn_b.wav")
    c = os.path.join(tmp, "btn_c.wav")
    tone(a, 0.08, "sine", "1500/520", decay_db=45)          # the "pop"
    tone(b, 0.05, "triangle", "900/420", decay_db=40, vol=0.35)
    noise(c, 0.012, "pinknoise", decay_db=40, vol=0.25, extra=("highpass", 2500))  # soft tick
    raw = os.path.join(tmp, "btn_mix.wav")
    mix(raw, [a, b, c])
    return raw, 0.08, 0.02, ("lowpass", 6000)


def gem_destroy(tmp):
    parts = []

    def p(name):
        path = os.path.join(tmp, f"gem_{name}.wav")
        parts.append(path)
        return path

    tone(p("bloop"), 0.07, "sine", "320/1250", decay_db=30)                # bubbly rise
    tone(p("bloop2"), 0.06, "sine", "520/1700", decay_db=30, vol=0.7, delay=0.035)
    noise(p("crunch"), 0.05, "whitenoise", decay_db=36, vol=0.32,
          extra=("bandpass", 3200, "1.2o"))                               # sugar crunch
    noise(p("crunch2"), 0.03, "pinknoise", decay_db=30, vol=0.22, delay=0.03,
          extra=("bandpass", 5200, "1o"))
    # sparkle: a quick rising major arpeggio of bell tones (E7 G#7 B7 E8)
    for i, (f, d) in enumerate([(2637, 0.06), (3322, 0.095), (3951, 0.13), (5274, 0.16)]):
        tone(p(f"spark{i}"), 0.11, "sine", f, decay_db=36, vol=0.30 - 0.04 * i, delay=d)
        tone(p(f"spark{i}h"), 0.06, "sine", f * 2.76, decay_db=36, vol=0.06, delay=d)
    raw = os.path.join(tmp, "gem_mix.wav")
    mix(raw, parts)
    return raw, 0.25, 0.05, ()


def gem_invalid(tmp):
    a = os.path.join(tmp, "bad_a.wav")
    b = os.path.join(tmp, "bad_b.wav")
    c = os.path.join(tmp, "bad_c.wav")
    tone(a, 0.15, "sine", "230/120", decay_db=34)                    # the bonk body
    tone(b, 0.12, "triangle", "175/95", decay_db=34, vol=0.45)
    tone(c, 0.018, "sine", 620, decay_db=30, vol=0.35)                # woody knock
    d = os.path.join(tmp, "bad_d.wav")
    tone(d, 0.1, "sine", "460/250", decay_db=34, vol=0.3)             # so small speakers hear it
    raw = os.path.join(tmp, "bad_mix.wav")
    mix(raw, [a, b, c, d])
    return raw, 0.15, 0.04, ("lowpass", 1800)


def _mixed(tmp, prefix, parts, length, fade, extra=()):
    """Mixes an effect's parts: what build_all finishes and encodes."""
    raw = os.path.join(tmp, f"{prefix}_mix.wav")
    mix(raw, parts)
    return raw, length, fade, extra


def _parts(tmp, prefix):
    parts = []

    def p(name):
        path = os.path.join(tmp, f"{prefix}_{name}.wav")
        parts.append(path)
        return path
    return parts, p


def gem_destroy_big(tmp):
    """A bigger group: a rounder pop, more crunch, a longer sparkle run."""
    parts, p = _parts(tmp, "gembig")
    tone(p("bloop"), 0.1, "sine", "220/1100", decay_db=30)
    tone(p("bloop2"), 0.08, "sine", "400/1500", decay_db=30, vol=0.7, delay=0.04)
    noise(p("crunch"), 0.09, "whitenoise", decay_db=34, vol=0.36, extra=("bandpass", 2600, "1.2o"))
    for i, f in enumerate([1976, 2637, 3322, 3951, 5274]):   # B6 E7 G#7 B7 E8
        tone(p(f"spark{i}"), 0.14, "sine", f, decay_db=36, vol=0.3 - 0.035 * i, delay=0.05 + 0.04 * i)
    return _mixed(tmp, "gembig", parts, 0.42, 0.1)


def gem_destroy_huge(tmp):
    """A huge group: a deep whump under a cascade of bells."""
    parts, p = _parts(tmp, "gemhuge")
    tone(p("whump"), 0.28, "sine", "160/55", decay_db=30, vol=0.9)
    tone(p("bloop"), 0.12, "sine", "260/1300", decay_db=30, vol=0.8)
    noise(p("crunch"), 0.16, "pinknoise", decay_db=30, vol=0.4, extra=("bandpass", 2200, "1.5o"))
    for i, f in enumerate([1568, 1976, 2349, 2637, 3136, 3951, 4699, 5274]):
        tone(p(f"spark{i}"), 0.18, "sine", f, decay_db=36, vol=0.28 - 0.02 * i, delay=0.05 + 0.045 * i)
    return _mixed(tmp, "gemhuge", parts, 0.62, 0.18)


def bomb(tmp):
    parts, p = _parts(tmp, "bomb")
    tone(p("boom"), 0.5, "sine", "110/38", decay_db=28)
    tone(p("body"), 0.3, "triangle", "70/30", decay_db=30, vol=0.6)
    noise(p("blast"), 0.45, "brownnoise", decay_db=26, vol=0.9, extra=("lowpass", 900))
    noise(p("debris"), 0.25, "pinknoise", decay_db=30, vol=0.3, delay=0.03, extra=("bandpass", 3000, "1o"))
    return _mixed(tmp, "bomb", parts, 0.6, 0.2)


def dynamite(tmp):
    parts, p = _parts(tmp, "dyn")
    noise(p("fizz"), 0.12, "whitenoise", decay_db=20, vol=0.35, extra=("highpass", 4000))
    tone(p("pop"), 0.14, "sine", "300/90", decay_db=30, delay=0.08)
    noise(p("crack"), 0.1, "pinknoise", decay_db=30, vol=0.7, delay=0.08, extra=("lowpass", 2500))
    return _mixed(tmp, "dyn", parts, 0.36, 0.1)


def spinner(tmp):
    """A whoosh that rises, then a glissando of bells as it takes its colour."""
    parts, p = _parts(tmp, "spin")
    noise(p("whoosh"), 0.35, "pinknoise", decay_db=14, vol=0.5, extra=("bandpass", 1800, "2o"))
    tone(p("rise"), 0.3, "sine", "400/1600", decay_db=18, vol=0.5)
    for i, f in enumerate([1319, 1568, 1976, 2637, 3136, 3951]):
        tone(p(f"bell{i}"), 0.16, "sine", f, decay_db=34, vol=0.26, delay=0.12 + 0.04 * i)
    return _mixed(tmp, "spin", parts, 0.6, 0.15)


def coin(tmp):
    """The classic two-note coin: B5 then E6."""
    parts, p = _parts(tmp, "coin")
    tone(p("a"), 0.07, "square", 988, decay_db=10, vol=0.35)
    tone(p("a2"), 0.07, "sine", 988, decay_db=10, vol=0.5)
    tone(p("b"), 0.3, "square", 1319, decay_db=36, vol=0.35, delay=0.07)
    tone(p("b2"), 0.3, "sine", 1319, decay_db=36, vol=0.5, delay=0.07)
    return _mixed(tmp, "coin", parts, 0.36, 0.1, ("lowpass", 7000))


def target(tmp):
    """A soft, bright 'pling' as a gem lands on its goal."""
    parts, p = _parts(tmp, "target")
    tone(p("a"), 0.22, "sine", 1568, decay_db=34, vol=0.7)
    tone(p("b"), 0.18, "sine", 2349, decay_db=36, vol=0.35, delay=0.03)
    tone(p("c"), 0.1, "sine", 4699, decay_db=36, vol=0.1, delay=0.03)
    return _mixed(tmp, "target", parts, 0.25, 0.08)


def praise(tmp):
    """A quick rising major arpeggio with a sparkle on top."""
    parts, p = _parts(tmp, "praise")
    for i, f in enumerate([1047, 1319, 1568, 2093]):   # C6 E6 G6 C7
        tone(p(f"n{i}"), 0.3, "sine", f, decay_db=30, vol=0.45, delay=0.06 * i)
        tone(p(f"h{i}"), 0.2, "triangle", f * 2, decay_db=34, vol=0.08, delay=0.06 * i)
    tone(p("top"), 0.35, "sine", 4186, decay_db=36, vol=0.12, delay=0.24)
    return _mixed(tmp, "praise", parts, 0.6, 0.2)


def star(tmp):
    """A star pops in: a bright twinkle with a shimmering tail."""
    parts, p = _parts(tmp, "star")
    tone(p("ping"), 0.35, "sine", 2637, decay_db=30, vol=0.6)
    tone(p("ping2"), 0.3, "sine", 3951, decay_db=32, vol=0.3, delay=0.02)
    for i, f in enumerate([5274, 4699, 5274, 6272]):
        tone(p(f"tw{i}"), 0.08, "sine", f, decay_db=30, vol=0.12, delay=0.08 + 0.05 * i)
    tone(p("thump"), 0.08, "sine", "300/150", decay_db=30, vol=0.4)
    return _mixed(tmp, "star", parts, 0.45, 0.15)


# ----------------------------------------------------------------- jingles

def _jingle(path, bpm, parts, notes, bends=(), length_beats=8):
    """parts: {name: (channel, program)}; notes: (part, beat, dur, pitch, vel)."""
    cond = Track("jingle")
    cond.tempo(0, bpm)
    tracks = [cond]
    by = {}
    for name, (ch, prog, vol, pan, rev) in parts.items():
        t = Track(name)
        t.program(0, ch, prog, bank=None if ch == 9 else 0)
        t.cc(0, ch, 7, vol)
        t.cc(0, ch, 10, pan)
        t.cc(0, ch, 91, rev)
        t.bend(0, ch, 0)
        by[name] = t
        tracks.append(t)
    for part, beat, dur, pitch, vel in notes:
        ch = parts[part][0]
        by[part].note(beat * PPQ, dur * PPQ, ch, pitch, vel)
    for part, beat, value in bends:
        by[part].bend(beat * PPQ, parts[part][0], value)
    cond.add(length_beats * PPQ, [0xFF, 0x01, 0x01, ord(".")])
    write_smf(path, tracks)


def win(tmp, render):
    """A bright 'ta-da-da-DAA' in C major with a glockenspiel shimmer."""
    parts = {"trumpet": (0, 56, 96, 60, 50), "glock": (1, 9, 92, 80, 60),
             "marimba": (2, 12, 104, 44, 45), "brass": (3, 61, 78, 64, 55),
             "strings": (4, 48, 70, 64, 60), "bass": (5, 32, 100, 64, 30),
             "drums": (9, 0, 90, 64, 40)}
    n = []
    run = [(0, 67), (.25, 72), (.5, 76), (.75, 79)]           # G C E G
    for b, p in run:
        for part in ("trumpet", "marimba"):
            n.append((part, b, .25, p, 96))
        n.append(("glock", b, .25, p + 12, 80))
    for b, p in [(1, 76), (1.5, 79)]:                          # E ... G
        for part in ("trumpet", "marimba"):
            n.append((part, b, .4, p, 100))
        n.append(("glock", b, .4, p + 12, 84))
    # the big C chord
    for p in (72, 76, 79, 84):
        n.append(("brass", 2, 2.2, p, 92))
        n.append(("strings", 2, 2.6, p, 80))
    n.append(("trumpet", 2, 2.2, 84, 110))
    n.append(("marimba", 2, 1, 84, 110))
    n.append(("bass", 2, 2, 48, 110))
    n.append(("bass", 2, 2, 36, 96))
    for i, p in enumerate([84, 88, 91, 96, 100, 103, 108]):   # shimmer up
        n.append(("glock", 2 + i * .125, .5, p, 88 - i * 3))
    n += [("drums", 0, .2, 36, 80), ("drums", 1, .2, 38, 70), ("drums", 1.5, .2, 38, 80),
          ("drums", 1.75, .2, 38, 90), ("drums", 2, 1, 49, 92), ("drums", 2, .5, 36, 110),
          ("drums", 2, 1, 81, 80)]
    mid = os.path.join(tmp, "win.mid")
    wav = os.path.join(tmp, "win_raw.wav")
    _jingle(mid, 150, parts, n, length_beats=7)
    render(mid, wav)
    return wav, 2.3, 0.6, ()


def fail(tmp, render):
    """A gentle 'aww': four falling notes, the last one sagging down."""
    parts = {"horn": (0, 59, 88, 60, 50), "choir": (1, 52, 96, 68, 60),
             "vibes": (2, 11, 90, 72, 55), "bass": (3, 32, 84, 64, 30)}
    n = []
    seq = [(0, 67, .7), (.75, 66, .7), (1.5, 65, .7), (2.25, 64, 1.9)]  # G F# F E
    for b, p, d in seq:
        n.append(("horn", b, d, p, 76))
        n.append(("choir", b, d, p, 86))
        n.append(("vibes", b, .6, p + 12, 60))
    for b, p in [(0, 48), (2.25, 48)]:
        n.append(("bass", b, .7 if b == 0 else 1.6, p, 70))
    n.append(("vibes", 2.25, 1.5, 72, 56))
    n.append(("vibes", 2.25, 1.5, 67, 50))
    bends = []
    steps = 12
    for k in range(steps + 1):               # sag the last note by a semitone
        b = 2.75 + k * (1.1 / steps)
        bends += [("horn", b, -4096 * k // steps), ("choir", b, -4096 * k // steps)]
    mid = os.path.join(tmp, "fail.mid")
    wav = os.path.join(tmp, "fail_raw.wav")
    _jingle(mid, 140, parts, n, bends=bends, length_beats=6)
    render(mid, wav)
    return wav, 1.75, 0.5, ()


def build_all(tmp, out_dir, render_midi, encode, stat):
    jobs = [
        ("Button", lambda: button(tmp)),
        ("GemDestroy", lambda: gem_destroy(tmp)),
        ("GemInvalid", lambda: gem_invalid(tmp)),
        ("Win", lambda: win(tmp, render_midi)),
        ("Fail", lambda: fail(tmp, render_midi)),
        ("GemDestroyBig", lambda: gem_destroy_big(tmp)),
        ("GemDestroyHuge", lambda: gem_destroy_huge(tmp)),
        ("Bomb", lambda: bomb(tmp)),
        ("Dynamite", lambda: dynamite(tmp)),
        ("Spinner", lambda: spinner(tmp)),
        ("Coin", lambda: coin(tmp)),
        ("Target", lambda: target(tmp)),
        ("Praise", lambda: praise(tmp)),
        ("Star", lambda: star(tmp)),
    ]
    done = []
    for i, (name, make) in enumerate(jobs):
        raw, length, fade, extra = make()
        wav = os.path.join(tmp, f"{name}.wav")
        finish(raw, wav, length, fade, extra)
        encode(wav, os.path.join(out_dir, f"{name}.ogg"), quality=4, serial=2000 + i)
        peak, rms = stat(wav)
        done.append(f"{name}.ogg  {length:.2f} s  peak {peak:.1f} dBFS")
    return done
