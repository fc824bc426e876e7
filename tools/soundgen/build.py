#!/usr/bin/env python3
"""Render Brisolia's music and sound effects.

Songs: our MIDI (songs.py) -> FluidSynth + GM soundfont -> WAV -> seamless
loop cut -> loudness match -> oggenc. Effects: sox synthesis and rendered
MIDI one-shots (sfx.py). Everything is seeded and repeatable.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sfx  # noqa: E402
import songs  # noqa: E402

RATE = 44100
SOUNDFONT_CANDIDATES = [
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
]
MUSIC_RMS_DB = -17.0   # target average level for the songs
MUSIC_PEAK_DB = -1.0


def run(cmd, **kw):
    kw.setdefault("check", True)
    return subprocess.run(cmd, **kw)


def soundfont():
    for p in SOUNDFONT_CANDIDATES:
        if os.path.exists(p):
            return p
    sys.exit("GM soundfont not found (apt-get install fluid-soundfont-gm)")


def render_midi(mid, wav, gain=0.5):
    run(["fluidsynth", "-q", "-n", "-i", "-R", "1", "-C", "1", "-g", str(gain),
         "-r", str(RATE), "-O", "float", "-T", "wav", "-F", wav, soundfont(), mid],
        stdout=subprocess.DEVNULL)


def stat(path):
    """Return (peak dBFS, rms dBFS) via `sox FILE -n stat`."""
    import math
    err = run(["sox", "-V1", path, "-n", "stat"], capture_output=True, text=True).stderr
    vals = {}
    for line in err.splitlines():
        m = re.match(r"^(.*?):\s+(-?[\d.]+(?:e-?\d+)?)\s*$", line.strip())
        if m:
            vals[m.group(1).strip()] = float(m.group(2))
    peak = max(abs(vals["Maximum amplitude"]), abs(vals["Minimum amplitude"]))
    rms = vals["RMS     amplitude"]
    return 20 * math.log10(max(peak, 1e-9)), 20 * math.log10(max(rms, 1e-9))


def encode(wav, ogg, quality=3, serial=1, title=None):
    cmd = ["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "-o", ogg]
    if title:
        cmd += ["-t", title, "-a", "Brisolia"]
    run(cmd + [wav])


def build_song(index, make, tmp, out_dir):
    song = make()
    mid = os.path.join(tmp, f"song{index}-2x.mid")
    raw = os.path.join(tmp, f"song{index}-raw.wav")
    loop = os.path.join(tmp, f"song{index}-loop.wav")
    final = os.path.join(tmp, f"song{index}.wav")
    # Two passes back to back; keeping only the second one gives a loop whose
    # start already contains the ringing-out of its own end: seamless.
    song.write_midi(mid, passes=2, tail_beats=4)
    render_midi(mid, raw)
    n = int(round(song.seconds() * RATE))
    # cut the second pass; tame the loudest transients a little so that the
    # songs can share one average level
    run(["sox", "-V1", "-R", raw, loop, "trim", f"{n}s", f"{n}s", "gain", "-n", "-1",
         "compand", "0.003,0.12", "-70,-70,-14,-14,-1,-7", "0", "-90", "0"])
    peak, rms = stat(loop)
    gain = min(MUSIC_RMS_DB - rms, MUSIC_PEAK_DB - peak)
    run(["sox", "-V1", "-R", loop, "-b", "16", final, "gain", f"{gain:.2f}"])
    # also keep a one-pass MIDI for whoever wants to look at the score
    song.write_midi(os.path.join(tmp, f"song{index}.mid"), passes=1)
    ogg = os.path.join(out_dir, "Music", f"{index}.ogg")
    encode(final, ogg, quality=3, serial=1000 + index, title=song.title)
    return song


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "assets", "Sounds"))
    ap.add_argument("--keep", help="keep intermediate files in this directory")
    ap.add_argument("--only", choices=["music", "sfx"], help="build only one group")
    args = ap.parse_args()
    out_dir = os.path.abspath(args.out)
    os.makedirs(os.path.join(out_dir, "Music"), exist_ok=True)
    tmp = args.keep or tempfile.mkdtemp(prefix="soundgen-")
    os.makedirs(tmp, exist_ok=True)
    try:
        if args.only in (None, "music"):
            for i, make in enumerate(songs.SONGS, start=1):
                s = build_song(i, make, tmp, out_dir)
                print(f"Music/{i}.ogg  {s.title}: {s.bars} bars at {s.bpm} bpm, {s.seconds():.1f} s")
        if args.only in (None, "sfx"):
            for name in sfx.build_all(tmp, out_dir, render_midi, encode, stat):
                print(f"{name}")
    finally:
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
