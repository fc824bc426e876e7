"""The four Brisolia background songs. Each has its own key, tempo, metre
and instrumentation; every song is built from 8-bar sections and ends with a
turnaround bar that leads back into bar 1, so it loops without a seam."""
from music import (
    CABASA, CLAP, CLAVES, CRASH, HAT, HI_BONGO, HIGH_TOM, KICK, LO_BONGO, LOW_TOM,
    MID_TOM, OPEN_HAT, PEDAL_HAT, RIDE, SHAKER, SNARE, SPLASH, STICK, TAMB,
    TRIANGLE, TRIANGLE_MUTE, WOOD_HI, WOOD_LO,
    MelodyWriter, Song, bass_line, comp, drums, parse_bar, place_harmony, place_melody,
)


def bars(meter, *syms):
    return [parse_bar(s, meter) for s in syms]


def with_turnaround(mw, melody, chords, lead_in, last="V"):
    chords = chords[:7] + bars(mw.meter, last)
    mel = melody[:7] + [mw.turn(chords[7], melody[6][-1][2], lead_in)]
    return mel, chords


def arrange(song, plan):
    """plan: list of (melody, chords, callback(bar, melody, chords))."""
    bar = 0
    for mel, chords, _ in plan:
        place_harmony(song, bar, chords)
        bar += len(chords)
    bar = 0
    for mel, chords, fn in plan:
        fn(bar, mel, chords)
        bar += len(chords)


# ------------------------------------------------------------------ 1
def sugar_rush():
    """F major, 124 bpm, marimba lead with pizzicato off-beats."""
    s = Song("Sugar Rush", tonic=65, bpm=124, meter=4, seed=1101)
    s.part("lead", 0, 12, vol=118, pan=56, reverb=42)      # marimba
    s.part("bells", 1, 9, vol=62, pan=88, reverb=64)       # glockenspiel
    s.part("pizz", 2, 45, vol=84, pan=36, reverb=50)       # pizzicato strings
    s.part("bass", 3, 32, vol=104, pan=64, reverb=18)      # acoustic bass
    s.part("xylo", 4, 13, vol=70, pan=96, reverb=50)       # xylophone
    s.part("drums", 9, 0, vol=84, pan=64, reverb=28)

    A_ch = bars(4, "I", "V", "vi", "IV", "I", "V", "IV V", "I")
    B_ch = bars(4, "IV", "V", "iii", "vi", "ii", "V", "I", "V")
    C_ch = bars(4, "vi", "IV", "I", "V", "vi", "IV", "ii", "V")
    mw = MelodyWriter(s.rng, 4, lo=-3, hi=9, styles=("plain", "bouncy"))
    A = mw.section(A_ch, start=4, ending="full")
    B = mw.section(B_ch, start=2, ending="half")
    C = mw.section(C_ch, start=5, ending="half")
    A_end, A_end_ch = with_turnaround(mw, A, A_ch, A[0][0][2])

    groove = {KICK: "x.......x.x.....", SNARE: "....o.......o...",
              HAT: "x-o-x-o-x-o-x-o-", SHAKER: "-o-o-o-o-o-o-o-o"}
    light = {KICK: "x.......x.......", HAT: "o.-.o.-.o.-.o.-.", SHAKER: "-o-o-o-o-o-o-o-o"}
    fill = {KICK: "x.......x.......", SNARE: "....o...o.o.oxox", HAT: "x-o-x-o-........"}
    turn_fill = {KICK: "x.......x.......", SNARE: "....o.......", MID_TOM: "........o.o.....",
                 LOW_TOM: "............x.x.", HAT: "x-o-x-o-........"}

    def sec(lead_oct=0, bells=False, xylo=False, pizz="offbeat", bass="root5", kit=groove, f=fill):
        def run(bar, mel, ch):
            place_melody(s, "lead", bar, mel, vel=100, octave=lead_oct)
            if bells:
                place_melody(s, "bells", bar, mel, vel=76, octave=1)
            if xylo:
                comp(s, "xylo", bar, ch, "sparkle", lo=77, vel=64)
            comp(s, "pizz", bar, ch, pizz, lo=57, vel=74)
            bass_line(s, "bass", bar, ch, bass, lo=36)
            drums(s, "drums", bar, len(ch), kit, fill=f, crash="splash")
        return run

    arrange(s, [
        (A, A_ch, sec(kit=light)),
        (B, B_ch, sec(xylo=True, pizz="arp", bass="bounce")),
        (A, A_ch, sec(bells=True)),
        (C, C_ch, sec(lead_oct=0, xylo=True, pizz="offbeat", bass="bounce")),
        (A_end, A_end_ch, sec(bells=True, xylo=True, f=turn_fill)),
    ])
    return s


# ------------------------------------------------------------------ 2
def gumdrop_waltz():
    """G major waltz, 3/4 at 172 bpm: celesta + glockenspiel over bright piano."""
    s = Song("Gumdrop Waltz", tonic=67, bpm=172, meter=3, seed=2202)
    s.part("lead", 0, 8, vol=116, pan=60, reverb=55)       # celesta
    s.part("bells", 1, 9, vol=72, pan=80, reverb=66)       # glockenspiel
    s.part("piano", 2, 1, vol=78, pan=44, reverb=45)       # bright piano
    s.part("bass", 3, 45, vol=110, pan=64, reverb=30)      # pizzicato (low)
    s.part("flute", 4, 72, vol=74, pan=84, reverb=55)      # piccolo counter line
    s.part("drums", 9, 0, vol=70, pan=64, reverb=35)

    A_ch = bars(3, "I", "IV", "I", "V", "I", "IV", "V", "I")
    B_ch = bars(3, "IV", "V", "iii", "vi", "ii", "V", "I", "V")
    C_ch = bars(3, "vi", "iii", "IV", "I", "ii", "V", "vi", "V7")
    mw = MelodyWriter(s.rng, 3, lo=-3, hi=9, styles=("plain", "bouncy"))
    A = mw.section(A_ch, start=2, ending="full")
    A2 = mw.section(A_ch, start=4, ending="full")
    B = mw.section(B_ch, start=3, ending="half")
    C = mw.section(C_ch, start=5, ending="half")
    A_end, A_end_ch = with_turnaround(mw, A, A_ch, A[0][0][2])

    kit = {KICK: "x.....", TRIANGLE_MUTE: "..o.o.", SHAKER: "-o-o-o"}
    kit2 = {KICK: "x.....", STICK: "..o.o.", SHAKER: "-o-o-o", TAMB: "......"}
    fill = {KICK: "x.....", TRIANGLE: "x.....", SHAKER: "-o-o-o"}
    turn_fill = {KICK: "x.....", STICK: "..o.o.", HIGH_TOM: "....o.", MID_TOM: ".....o"}

    def sec(bells=False, flute=False, k=kit, f=fill):
        def run(bar, mel, ch):
            place_melody(s, "lead", bar, mel, vel=98)
            if bells:
                place_melody(s, "bells", bar, mel, vel=70, octave=1)
            if flute:
                comp(s, "flute", bar, ch, "pad", lo=74, vel=54)
            comp(s, "piano", bar, ch, "waltz", lo=59, vel=62)
            bass_line(s, "bass", bar, ch, "waltz", lo=38, vel=96)
            drums(s, "drums", bar, len(ch), k, fill=f, crash=False)
            s.add("drums", s.bar_beat(bar), 2, TRIANGLE, 62)
        return run

    arrange(s, [
        (A, A_ch, sec()),
        (A2, A_ch, sec(bells=True)),
        (B, B_ch, sec(flute=True, k=kit2)),
        (A, A_ch, sec(bells=True)),
        (C, C_ch, sec(flute=True, k=kit2)),
        (B, B_ch, sec(bells=True, k=kit2)),
        (A2, A_ch, sec()),
        (A_end, A_end_ch, sec(bells=True, f=turn_fill)),
    ])
    return s


# ------------------------------------------------------------------ 3
def lollipop_shuffle():
    """B-flat major shuffle at 100 bpm: vibraphone, clarinet, piano, brushes."""
    s = Song("Lollipop Shuffle", tonic=70, bpm=100, meter=4, swing=.64, seed=3303)
    s.part("lead", 0, 11, vol=118, pan=64, reverb=48)      # vibraphone
    s.part("clar", 1, 71, vol=86, pan=84, reverb=45)       # clarinet
    s.part("piano", 2, 1, vol=80, pan=44, reverb=40)       # bright piano
    s.part("bass", 3, 32, vol=108, pan=64, reverb=18)      # acoustic bass
    s.part("bells", 4, 9, vol=58, pan=96, reverb=60)       # glockenspiel
    s.part("drums", 9, 40, vol=92, pan=64, reverb=30)      # brush kit

    A_ch = bars(4, "I", "vi", "ii", "V", "I", "vi", "ii V", "I")
    B_ch = bars(4, "IV", "V", "iii", "vi", "ii", "V", "I", "V7")
    C_ch = bars(4, "vi", "ii", "V", "I", "IV", "iii", "ii", "V7")
    mw = MelodyWriter(s.rng, 4, lo=-4, hi=8, styles=("plain", "synco"))
    A = mw.section(A_ch, start=4, ending="full")
    B = mw.section(B_ch, start=2, ending="half")
    C = mw.section(C_ch, start=0, ending="half")
    A_end, A_end_ch = with_turnaround(mw, A, A_ch, A[0][0][2], last="ii V")

    kit = {RIDE: "x.xxx.xx", PEDAL_HAT: "..x...x.", KICK: "o...o...", SNARE: "..-...-."}
    kit_b = {RIDE: "x.xxx.xx", PEDAL_HAT: "..x...x.", KICK: "o..-o...", 39: "..o...o."}
    fill = {RIDE: "x.xx....", KICK: "o...o...", SNARE: "..-.o-oo"}

    def sec(clar=False, bells=False, k=kit):
        def run(bar, mel, ch):
            place_melody(s, "lead", bar, mel, vel=100)
            if clar:
                place_melody(s, "clar", bar, mel, vel=78, octave=-1)
            if bells:
                comp(s, "bells", bar, ch, "sparkle", lo=82, vel=58)
            comp(s, "piano", bar, ch, "shuffle", lo=55, vel=64)
            bass_line(s, "bass", bar, ch, "walk", lo=34, vel=96)
            drums(s, "drums", bar, len(ch), k, fill=fill, crash=False)
        return run

    arrange(s, [
        (A, A_ch, sec()),
        (B, B_ch, sec(bells=True, k=kit_b)),
        (A, A_ch, sec(clar=True)),
        (C, C_ch, sec(clar=True, bells=True, k=kit_b)),
        (A_end, A_end_ch, sec(bells=True)),
    ])
    return s


# ------------------------------------------------------------------ 4
def jellybean_parade():
    """D major calypso at 136 bpm: steel drums, kalimba, nylon guitar, bongos."""
    s = Song("Jellybean Parade", tonic=74, bpm=136, meter=4, seed=4404)
    s.part("lead", 0, 114, vol=108, pan=62, reverb=40)     # steel drums
    s.part("xylo", 1, 13, vol=72, pan=90, reverb=50)       # xylophone
    s.part("guitar", 2, 24, vol=80, pan=38, reverb=35)     # nylon guitar
    s.part("bass", 3, 33, vol=104, pan=64, reverb=15)      # finger bass
    s.part("kalimba", 4, 108, vol=80, pan=84, reverb=50)   # kalimba
    s.part("drums", 9, 0, vol=84, pan=64, reverb=25)

    A_ch = bars(4, "I", "IV", "I", "V", "I", "IV", "V", "I")
    B_ch = bars(4, "vi", "IV", "I", "V", "vi", "IV", "ii", "V")
    C_ch = bars(4, "IV", "V", "iii", "vi", "ii", "V", "I", "V7")
    mw = MelodyWriter(s.rng, 4, lo=-5, hi=6, styles=("synco", "plain"))
    A = mw.section(A_ch, start=2, ending="full")
    B = mw.section(B_ch, start=0, ending="half")
    C = mw.section(C_ch, start=4, ending="half")
    A_end, A_end_ch = with_turnaround(mw, A, A_ch, A[0][0][2])

    kit = {KICK: "x...x...x...x...", STICK: "...x..x....x..x.", SHAKER: "oxo-oxo-oxo-oxo-",
           HI_BONGO: "..o...o-..o..o..", LO_BONGO: "o.......o......."}
    kit_c = dict(kit)
    kit_c.update({CLAP: "....x.......x...", TAMB: "..o...o...o...o."})
    fill = {KICK: "x...x...x...x...", SHAKER: "oxo-oxo-........", HI_BONGO: "........o.o.o.o.",
            LO_BONGO: "............o.xo"}
    turn_fill = {KICK: "x...x...x...x...", SHAKER: "oxo-oxo-oxo-....", HIGH_TOM: "........o.o.....",
                 MID_TOM: "............o.o.", LOW_TOM: "..............x."}

    def sec(xylo=False, kalimba=False, k=kit, f=fill):
        def run(bar, mel, ch):
            place_melody(s, "lead", bar, mel, vel=96)
            if xylo:
                place_melody(s, "xylo", bar, mel, vel=66, octave=1)
            if kalimba:
                comp(s, "kalimba", bar, ch, "arp", lo=62, vel=70)
            comp(s, "guitar", bar, ch, "strum", lo=55, vel=66)
            bass_line(s, "bass", bar, ch, "calypso", lo=38, vel=96)
            drums(s, "drums", bar, len(ch), k, fill=f, crash="splash")
        return run

    arrange(s, [
        (A, A_ch, sec()),
        (B, B_ch, sec(kalimba=True)),
        (A, A_ch, sec(xylo=True)),
        (C, C_ch, sec(kalimba=True, k=kit_c)),
        (B, B_ch, sec(xylo=True, kalimba=True, k=kit_c)),
        (A_end, A_end_ch, sec(xylo=True, f=turn_fill)),
    ])
    return s


SONGS = [sugar_rush, gumdrop_waltz, lollipop_shuffle, jellybean_parade]
