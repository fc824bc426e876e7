"""Shared pieces of the end-to-end tests: a private Xvfb display, the game in a window driven by
xdotool, the game headless on its script interface, the preference database and image checks."""
import atexit
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

try:
    from PIL import ImageChops, ImageGrab, ImageStat
except ImportError:  # a python of its own (pyenv, a venv) does not see Debian's packages
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        from PIL import ImageChops, ImageGrab, ImageStat
    except ImportError:
        ImageGrab = None

# Board geometry in 540 x 960 window pixels: the centre of cell (0, 0) and the cell pitch.
CELL0 = (59, 703)
PITCH = 60
N4 = ((1, 0), (-1, 0), (0, 1), (0, -1))
_folders = []
# Where each windowed game's log is kept when it ends (named after the thread that ran it): a
# check that failed can then be read against what the game saw. None: the logs go with the data.
LOG_DIR = os.environ.get("E2E_LOG_DIR")
_kept = {}
atexit.register(lambda: [shutil.rmtree(f, ignore_errors=True) for f in _folders])


def temp_folder():
    d = tempfile.mkdtemp(prefix="brisolia-e2e-")
    _folders.append(d)
    return d


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, what, ok):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failed += 1
        return ok

    def done(self):
        sys.exit(1 if self.failed else 0)


_cache = []


def env():
    e = dict(os.environ)
    e["SDL_AUDIODRIVER"] = "dummy"
    # Rasterised pictures are kept in a folder of the run's own, not the user's cache.
    if not _cache:
        _cache.append(temp_folder())
    e.setdefault("XDG_CACHE_HOME", _cache[0])
    e.pop("WAYLAND_DISPLAY", None)
    return e


def data_folder(prefs=None, settings=None):
    """A fresh data folder, its preference database seeded with PREFS when given."""
    d = temp_folder()
    if prefs:
        set_prefs(d, prefs)
    if settings:
        with open(os.path.join(d, "settings.toml"), "w") as f:
            f.write(settings)
    return d


def set_prefs(folder, prefs):
    c = sqlite3.connect(os.path.join(folder, "preferences.db"), timeout=5)
    c.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER)")
    for k, v in prefs.items():
        c.execute("INSERT OR REPLACE INTO prefs VALUES(?, ?)", (k, v))
    c.commit()
    c.close()


def pref(folder, key):
    path = os.path.join(folder, "preferences.db")
    if not os.path.exists(path):
        return None
    try:
        c = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=2)
        row = c.execute("SELECT value FROM prefs WHERE key = ?", (key,)).fetchone()
        c.close()
        return row[0] if row else None
    except sqlite3.Error:
        return None


def copy_folder(folder):
    d = temp_folder()
    db = os.path.join(folder, "preferences.db")
    if os.path.exists(db):
        shutil.copy(db, d)
    for name in ("settings.toml",):
        if os.path.exists(os.path.join(folder, name)):
            shutil.copy(os.path.join(folder, name), d)
    return d


def analytics(folder):
    path = os.path.join(folder, "analytics.jsonl")
    if not os.path.exists(path):
        return []
    out = []
    with open(path) as f:
        for line in f:
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


class Headless:
    """The game on its script interface: one command, one JSON answer."""

    def __init__(self, binary, folder, extra=()):
        self.p = subprocess.Popen([binary, "--headless", "--data-dir", folder, "--script", "-", *extra],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, env=env())

    def cmd(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = self.p.stdout.readline()
        if not answer:
            raise RuntimeError("headless game ended on: " + line)
        return json.loads(answer)

    def state(self):
        return self.cmd("state")

    def advance(self, seconds):
        return self.cmd("advance %g" % seconds)

    def centre(self, name):
        """Centre of the active button NAME (an object path or its last parts) in window pixels."""
        for b in self.state()["buttons"]:
            if b["name"] == name or b["name"].endswith("/" + name):
                x, y, w, h = b["rect"]
                if 0 <= x + w / 2 < 540 and 0 <= y + h / 2 < 960:
                    return (x + w // 2, y + h // 2)
        raise RuntimeError("no visible button " + name)

    def click(self, name):
        """Clicks NAME and answers where it sat, for the windowed run to click the same spot."""
        at = self.centre(name)
        r = self.cmd("click " + name)
        if "error" in r:
            raise RuntimeError("click %s: %s" % (name, r["error"]))
        return at

    def close(self):
        try:
            self.cmd("quit")
        except Exception:
            pass
        try:
            self.p.wait(10)
        except subprocess.TimeoutExpired:
            self.p.kill()


def end_process(p):
    """Asks a process to end, and makes it if it will not within 5 s."""
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


class Display:
    """A private Xvfb server."""

    def __init__(self, size="1080x1920", window_manager=False):
        self.wm = None
        for _ in range(5):
            # The server picks a free display number itself: a number chosen here could be taken by
            # another test run before the server starts, and checks would then talk to that one.
            r, w = os.pipe()
            # Its own words are kept: when a client cannot reach it, they tell whether it died and why.
            self.log = os.path.join(temp_folder(), "xvfb.log")
            with open(self.log, "w") as log:
                # No reset when the last client leaves: a client connecting during one (the game
                # right after a check's xdotool, say) could be turned away on a loaded machine.
                self.p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten",
                                           "tcp", "-noreset"], stdout=subprocess.DEVNULL, stderr=log, pass_fds=(w,))
            os.close(w)
            with os.fdopen(r) as f:
                number = f.readline().strip()
            if not number:
                self.stop()
                continue
            self.name = ":" + number
            deadline = time.time() + 30  # a loaded machine can take seconds to answer
            while time.time() < deadline:
                if self.p.poll() is not None:
                    break
                if subprocess.run(["xdpyinfo", "-display", self.name], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    if window_manager:
                        self.start_window_manager()
                    return
                time.sleep(0.1)
            self.stop()
        raise RuntimeError("Xvfb did not start")

    def start_window_manager(self):
        """Full screen, minimising and focus need one; without it those checks are skipped."""
        if not shutil.which("openbox"):
            return
        e = dict(os.environ)
        e["DISPLAY"] = self.name
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=e)
        time.sleep(0.5)

    def state(self):
        """Whether the server still runs (or how it ended), with the end of what it said."""
        code = self.p.poll()
        with open(self.log, errors="replace") as f:
            said = f.read()[-400:].strip()
        return ("Xvfb %s still runs" % self.name if code is None else "Xvfb %s ended with %s" % (self.name, code)) + \
            (", it said:\n" + said if said else "")

    def stop(self):
        if self.wm:
            end_process(self.wm)
        end_process(self.p)


class Window:
    """The game in a window on DISPLAY; coordinates are 540 x 960 pixels, scaled to the window."""

    def __init__(self, binary, folder, display, width=540, height=960, extra=()):
        self.display = display.name
        self.scale = width / 540
        self.scale_y = height / 960  # another shape than 9:16 stretches the 540 x 960 frame unevenly
        self.size = (width, height)
        self.folder = folder
        size = ["--width", str(width), "--height", str(height)] if (width, height) != (540, 960) else []
        e = env()
        e["DISPLAY"] = self.display
        self.log = open(os.path.join(folder, "window-run.log"), "w")
        # The debug lines say what SDL reported of the window and the pointer, and where a tap landed.
        self.p = subprocess.Popen([binary, "--data-dir", folder, "--log-level", "debug", *size, *extra],
                                  stdout=self.log,
                                  stderr=subprocess.STDOUT, env=e)
        self.wid = None
        deadline = time.time() + 40  # a loaded machine can take long to map a window
        while time.time() < deadline and self.p.poll() is None:
            r = self.x(["xdotool", "search", "--name", "Brisolia"])
            ids = r.stdout.split()
            if ids and self.mapped(ids[-1]):
                self.wid = ids[-1]
                break
            time.sleep(0.05)
        if not self.wid:
            code = self.p.poll()
            self.stop()
            with open(os.path.join(folder, "window-run.log")) as f:
                tail = f.read()[-800:]
            why = "it exited with %s" % code if code is not None else "still not mapped after 40 s"
            raise RuntimeError("the game window did not appear (%s); its log ends:\n%s\n%s" %
                               (why, tail, display.state()))
        self.started = time.time()

    def x(self, argv, timeout=10):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        return subprocess.run(argv, capture_output=True, text=True, env=e, timeout=timeout)

    def mapped(self, wid):
        r = self.x(["xwininfo", "-id", wid])
        return "IsViewable" in r.stdout

    def since_start(self):
        return time.time() - self.started

    def wait_until(self, seconds):
        """Sleeps until SECONDS after the window appeared."""
        left = seconds - self.since_start()
        if left > 0:
            time.sleep(left)

    def pixel(self, at):
        """A point given in 540 x 960 window pixels (as the script interface reports buttons), in this window."""
        return str(int(at[0] * self.size[0] / 540)), str(int(at[1] * self.size[1] / 960))

    def click(self, at, pause=0.0):
        self.x(["xdotool", "mousemove", "--window", self.wid, *self.pixel(at), "click", "1"])
        if pause:
            time.sleep(pause)

    def click_and_wait(self, at, pause, timeout=10.0):
        """Clicks AT, waits until the picture answers (a busy machine may take seconds to draw a
        window's art for a large window), then PAUSE more. Without Pillow, just PAUSE."""
        self.act_and_wait(lambda: self.click(at), pause, timeout)

    def act_and_wait(self, act, pause, timeout=10.0):
        """Runs ACT (a click, a key), waits until the picture answers, then PAUSE more."""
        grab = self.grab()
        if not grab:
            act()
            time.sleep(pause)
            return
        before = grab().convert("L")
        act()
        deadline = time.time() + timeout
        while time.time() < deadline:
            time.sleep(0.1)
            now = grab().convert("L")
            if ImageStat.Stat(ImageChops.difference(before, now)).mean[0] > 2.5:  # of 255: more than a twinkle
                break
        time.sleep(pause)

    def press(self, at):
        """Holds the mouse button down at AT (540 x 960 pixels)."""
        self.x(["xdotool", "mousemove", "--window", self.wid, *self.pixel(at), "mousedown", "1"])

    def release(self, at):
        """Moves to AT and lets the mouse button go."""
        self.x(["xdotool", "mousemove", "--window", self.wid, *self.pixel(at), "mouseup", "1"])

    def resize(self, width, height, settle=0.5):
        """Gives the window another size; the game lays itself out again."""
        # Centred windows are cut off by the screen's edge when they grow: move to the corner first.
        self.x(["xdotool", "windowmove", self.wid, "0", "0"])
        line = "drawn for %d x %d" % (width, height)
        before = self.logged(line)
        self.x(["xdotool", "windowsize", self.wid, str(width), str(height)])
        self.size = (width, height)
        self.scale = width / 540
        self.scale_y = height / 960
        # A busy machine may take seconds to draw the art anew for the size: wait for the picture.
        deadline = time.time() + 20
        while self.logged(line) == before and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(settle)

    def logged(self, text):
        """How many lines of the game's log so far contain TEXT."""
        return len(self.lines(text))

    def lines(self, text):
        """The lines of the game's log so far that contain TEXT, in order."""
        self.log.flush()
        with open(self.log.name, errors="replace") as log:
            return [l.rstrip("\n") for l in log if text in l]

    def wait_log(self, done, timeout=10.0):
        """Waits until DONE(lines of the game's log) holds, up to TIMEOUT seconds; whether it did."""
        deadline = time.time() + timeout
        while True:
            self.log.flush()
            with open(self.log.name, errors="replace") as log:
                if done([l.rstrip("\n") for l in log]):
                    return True
            if time.time() > deadline:
                return False
            time.sleep(0.05)

    def key(self, name, pause=0.0):
        # With no window manager the keyboard follows the pointer; XTEST keys, not sent events.
        self.x(["xdotool", "mousemove", "--window", self.wid, "20", "20"])
        self.x(["xdotool", "key", name])
        if pause:
            time.sleep(pause)

    def geometry(self):
        """The window's (width, height) as the X server has it."""
        r = self.x(["xwininfo", "-id", self.wid])
        size = {}
        for line in r.stdout.splitlines():
            k, _, v = line.strip().partition(":")
            if k in ("Width", "Height"):
                size[k] = int(v)
        return size.get("Width", 0), size.get("Height", 0)

    def tap_cell(self, x, y, pause=0.0):
        self.click((CELL0[0] + PITCH * x, CELL0[1] - PITCH * y), pause)

    def shot(self, path):
        self.x(["import", "-window", self.wid, path], timeout=20)
        return os.path.exists(path)

    def grab(self):
        """The window as a picture in memory, in some 25 ms (a PNG from import takes ten times
        that): frames of a motion, close together. None without Pillow."""
        if ImageGrab is None:
            return None
        r = self.x(["xwininfo", "-id", self.wid])
        at = {}
        for line in r.stdout.splitlines():
            k, _, v = line.strip().partition(":")
            if k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                at[k.split()[-1]] = int(v)
        x, y = at.get("X", 0), at.get("Y", 0)
        box = (x, y, x + at.get("Width", self.size[0]), y + at.get("Height", self.size[1]))
        return lambda: ImageGrab.grab(bbox=box, xdisplay=self.display)

    def pixels(self):
        """The window as (width, height, RGB bytes)."""
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        raw = subprocess.run(["import", "-window", self.wid, "-depth", "8", "ppm:-"], capture_output=True,
                             env=e, timeout=20).stdout
        head, rest = raw.split(b"\n", 1)
        dims, rest = rest.split(b"\n", 1)
        _, data = rest.split(b"\n", 1)
        w, h = map(int, dims.split())
        return w, h, data

    def wait_drawn(self, seconds=5.0):
        """Waits until the window shows a picture rather than one flat colour (a busy machine may
        take a while over the first frame)."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            w, h, data = self.pixels()
            step = max(3, len(data) // 3000 * 3)
            if len(set(data[i:i + 3] for i in range(0, len(data) - 2, step))) > 8:
                return True
            time.sleep(0.1)
        return False

    def alive(self):
        return self.p.poll() is None

    def ended(self, seconds):
        """Whether the game ends within SECONDS (a busy machine may take a while over it)."""
        try:
            self.p.wait(seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        end_process(self.p)
        self.log.close()
        if LOG_DIR:
            name = threading.current_thread().name
            n = _kept[name] = _kept.get(name, 0) + 1
            os.makedirs(LOG_DIR, exist_ok=True)
            shutil.copy(self.log.name, os.path.join(LOG_DIR, "%s%s.log" % (name, "-%d" % n if n > 1 else "")))
        return self.p.returncode


def spread(path):
    """Grey standard deviation of an image, 0..1; 0 for a missing file."""
    r = subprocess.run(["convert", path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"],
                       capture_output=True, text=True)
    try:
        return float(r.stdout.strip())
    except ValueError:
        return 0.0


def difference(a, b, crop=None):
    """Normalised RMSE between two images (or a CROP 'WxH+X+Y' of both); 1 when unreadable."""
    # Each picture cropped on its own: an operator outside parentheses applies to every picture read so far.
    args = ["-crop", crop, "+repage"] if crop else []
    r = subprocess.run(["convert", "(", a, *args, ")", "(", b, *args, ")", "-compose", "difference", "-composite",
                        "-colorspace",
                        "Gray", "-format", "%[fx:mean]", "info:"], capture_output=True, text=True)
    try:
        return float(r.stdout.strip())
    except ValueError:
        return 1.0


def check_image(checks, name, path, previous=None, threshold=0.05):
    s = spread(path)
    checks.check("%s: the frame is not blank or uniform (spread %.3f)" % (name, s), s > threshold)
    if previous:
        d = difference(path, previous)
        checks.check("%s: differs from %s (%.4f)" % (name, os.path.basename(previous), d), d > 0.004)


# ---------------------------------------------------------------- reading the board from pixels

def cell_rgb(img, x, y):
    """Mean colour of a small patch at the centre of cell X, Y."""
    w, h, data = img
    cx, cy = CELL0[0] + PITCH * x, CELL0[1] - PITCH * y
    acc = [0, 0, 0]
    n = 0
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            i = ((cy + dy) * w + cx + dx) * 3
            for k in range(3):
                acc[k] += data[i + k]
            n += 1
    return tuple(a / n for a in acc)


def ring_score(img, x, y):
    """How many of 12 points on the rim of cell X, Y are gold: the look of a target gem."""
    import math
    w, h, data = img
    cx, cy = CELL0[0] + PITCH * x, CELL0[1] - PITCH * y
    gold = 0
    for k in range(12):
        a = 2 * math.pi * k / 12
        px, py = int(cx + 23 * math.cos(a)), int(cy + 23 * math.sin(a))
        i = (py * w + px) * 3
        r, g, b = data[i], data[i + 1], data[i + 2]
        if r > 170 and g > 110 and b < 120 and r - b > 90:
            gold += 1
    return gold


def groups(grid):
    """GRID maps cells to (value, target look) or None. Groups of two or more touching gems of one value."""
    seen = set()
    out = []
    for c, g in grid.items():
        if c in seen or g is None:
            continue
        stack, cells = [c], []
        seen.add(c)
        while stack:
            p = stack.pop()
            cells.append(p)
            for d in N4:
                q = (p[0] + d[0], p[1] + d[1])
                if q not in seen and grid.get(q) is not None and grid[q][0] == g[0]:
                    seen.add(q)
                    stack.append(q)
        if len(cells) >= 2:
            out.append((g[0], cells))
    return out


def harmless(grid, cells, guarded):
    """A blast that credits nothing to the GUARDED target and moves only what is expected: no gem of
    that colour has the target look, and no unknown cell touches the group (it could join it)."""
    if any(grid[c][1] and grid[c][0] == guarded for c in cells):
        return False
    for x, y in cells:
        for d in N4:
            q = (x + d[0], y + d[1])
            if q in grid and grid[q] is None:
                return False
    return True


def plan(grid, guarded):
    """Taps for one look at the board that spend moves while the GUARDED target (one of a level's
    targets; a win needs them all) never gets a credit. A blast moves gems only in its own columns
    from its lowest cell up, so later taps of the same look use cells no earlier blast can have
    moved. Groups of the guarded colour without the target look go first, the biggest first, so that
    colour does not pile up around its target gems; then the smallest other groups."""
    grid = dict(grid)
    taps = []
    while True:
        gs = [(v, c) for v, c in groups(grid) if harmless(grid, c, guarded)]
        if not gs and not taps and all(g is not None for g in grid.values()):
            every = groups(grid)
            if every:
                # The fewest target looks, then the smallest: a ring the pixels missed then costs a
                # credit or two, not the whole target in one huge blast (seen: 49 gems, level won).
                v, g = min(every, key=lambda vc: (sum(grid[c][1] and vc[0] == guarded for c in vc[1]), len(vc[1])))
                return [g[0]]
        if not gs:
            return taps
        v, g = min(gs, key=lambda vc: (vc[0] != guarded, -len(vc[1]) if vc[0] == guarded else len(vc[1]),
                                       -min(y for _, y in vc[1])))
        taps.append(g[0])
        low = {}
        for x, y in g:
            low[x] = min(low.get(x, 99), y)
        for (x, y) in list(grid):
            if x in low and y >= low[x]:
                grid[(x, y)] = None


class BoardReader:
    """Tells gem colours apart on screen, calibrated on a board whose values are known."""

    def __init__(self, img, known, extra=()):
        self.extra = list(extra)
        sums = {}
        for (x, y), v in known.items():
            r = cell_rgb(img, x, y)
            s = sums.setdefault(v, [0, 0, 0, 0])
            for k in range(3):
                s[k] += r[k]
            s[3] += 1
        self.palette = {v: tuple(s[k] / s[3] for k in range(3)) for v, s in sums.items()}

    def classify(self, img, x, y):
        r = cell_rgb(img, x, y)
        best, dist = None, 1e9
        for v, p in self.palette.items():
            d = sum((r[k] - p[k]) ** 2 for k in range(3)) ** 0.5
            if d < dist:
                best, dist = v, d
        if dist < 48:
            return best
        if max(r) - min(r) > 80 and self.extra:
            # A strong colour the calibration board lacked: the refill colour it did not show.
            v = self.extra.pop(0)
            self.palette[v] = r
            return v
        return None

    def read(self, img, size=(8, 9)):
        """The board: cells of a known colour map to (value, target look); others to None, and an
        unknown colour counts as a possible target gem."""
        grid = {}
        for x in range(size[0]):
            for y in range(size[1]):
                v = self.classify(img, x, y)
                grid[(x, y)] = None if v is None else (v, ring_score(img, x, y) >= 5)
        return grid
