# SPDX-License-Identifier: MIT
"""The window where the compositor leaves the frame to the program: on headless
weston, which offers no frames of its own, Qt draws its plain frame around the
window, at the designed outer size, and the whole caption reads in its title bar,
from its first word on."""

import math
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from desktop import Image, bare_program, designed_caption, stop_process, wait_for
from leftovers import OUR_PATHS

OUTER = (418, 227)
FACE = (239, 239, 239)  # the window's face colour, which weston's desktop never shows
# Qt's plain frame: a title bar of 30 pixels over borders of 3; the icon, 22
# pixels wide, 5 pixels in from the border; the minimise, maximise and close
# buttons, 18 pixels wide and 5 apart, 8 pixels in from the right edge. The
# caption may stand between the icon and the buttons, 5 pixels from each, and
# is cut where it goes beyond; it is drawn 14 pixels high in the application's
# font, DejaVu Sans here.
TITLE_BAR = 30
TITLE_LEFT = 3 + 5 + 22 + 5
BUTTONS = 8 + 3 * 18 + 2 * 5  # from the right edge to the minimise button's left
TITLE_FONT = ("DejaVu-Sans", 14)
WORD_GAP = 4  # blank columns between two words at that size; within a word at most 2


class Weston:
    """A headless weston with a screen of its own, photographed by weston-screenshooter."""

    def __init__(self, directory):
        self.dir = directory
        runtime = directory / "runtime"
        runtime.mkdir(mode=0o700)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_RUNTIME_DIR=str(runtime), WAYLAND_DISPLAY="weston-test")
        # Weston 10 draws headless with pixman by --use-pixman, later ones by --renderer.
        help_text = subprocess.run(["weston", "--help"], capture_output=True, text=True).stdout
        renderer = "--renderer=pixman" if "--renderer" in help_text else "--use-pixman"
        # --debug lets weston-screenshooter take the screen.
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", renderer, "--socket=weston-test",
             "--idle-time=0", "--width=800", "--height=600", "--debug"],
            env=self.env, stdout=subprocess.DEVNULL,
            stderr=open(directory / "weston.log", "wb"))
        wait_for(lambda: (runtime / "weston-test").exists(), what="weston's socket")

    def stop(self):
        stop_process(self.process)

    def screenshot(self):
        for old in self.dir.glob("wayland-screenshot-*.png"):
            old.unlink()
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.dir, check=True, timeout=10)
        (shot,) = self.dir.glob("wayland-screenshot-*.png")
        data = subprocess.run(["convert", str(shot), "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, timeout=10).stdout
        return Image.from_ppm(data)


@pytest.fixture
def weston():
    directory = Path(tempfile.mkdtemp(prefix="triangle-weston-"))
    OUR_PATHS.add(directory)
    compositor = Weston(directory)
    yield compositor
    compositor.stop()
    shutil.rmtree(directory, ignore_errors=True)


def face_bounds(shot):
    """The smallest rectangle around every pixel of the window's face colour."""
    xs, ys = [], []
    for y in range(shot.height):
        for x in range(shot.width):
            if shot[x, y] == FACE:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def luminance(pixel):
    r, g, b = pixel
    return (299 * r + 587 * g + 114 * b) / 1000


def column_ink(image, xs, ys, background):
    """How much darker than the background each column of xs is, over the rows ys."""
    return [sum(max(0.0, background - luminance(image[x, y])) for y in ys) for x in xs]


def rendering(text):
    """The ink of text by column as ImageMagick draws it, black on white, in
    the frame's font, trimmed to its first and last inked columns."""
    font, pixels = TITLE_FONT
    data = subprocess.run(
        ["convert", "-background", "white", "-fill", "black", "-font", font,
         "-pointsize", str(pixels), "-density", "72", f"label:{text}", "-trim", "+repage",
         "-depth", "8", "ppm:-"], capture_output=True, check=True, timeout=10).stdout
    image = Image.from_ppm(data)
    return column_ink(image, range(image.width), range(image.height), 255)


def words(ink):
    """The (first, last) columns of each run of inked columns that blank gaps
    of WORD_GAP columns or more keep apart."""
    found = []
    for x, amount in enumerate(ink):
        if amount > 0:
            if found and x - found[-1][1] <= WORD_GAP:
                found[-1][1] = x
            else:
                found.append([x, x])
    return [tuple(word) for word in found]


def likeness(a, b):
    """How alike two column profiles are: the best correlation of the two,
    each smoothed over 5 columns, with one shifted by up to 2 columns."""
    def smooth(p):
        return [sum(p[max(0, i - 2):i + 3]) for i in range(len(p))]

    a, b = smooth(a), smooth(b)
    size = max(len(a), len(b)) + 4
    best = -1.0
    for shift in range(-2, 3):
        pa, pb = [0.0] * size, [0.0] * size
        for i, v in enumerate(a):
            pa[i + 2] = v
        for i, v in enumerate(b):
            pb[i + 2 + shift] = v
        ma, mb = sum(pa) / size, sum(pb) / size
        num = sum((x - ma) * (y - mb) for x, y in zip(pa, pb))
        den = math.sqrt(sum((x - ma) ** 2 for x in pa) * sum((y - mb) ** 2 for y in pb))
        best = max(best, num / den if den else -1.0)
    return best


def test_qts_frame_has_the_designed_outer_size_and_shows_the_whole_caption(weston):
    with bare_program(dict(weston.env, QT_QPA_PLATFORM="wayland")) as program:
        def window_shown():
            bounds = face_bounds(weston.screenshot())
            return bounds if bounds and bounds[2] >= 100 else None

        wait_for(window_shown, timeout=15, interval=0.3, what="the window on weston")
        time.sleep(0.5)  # the first frame, then nothing more to come
        shot = weston.screenshot()
        left, top, width, height = face_bounds(shot)
        assert (width, height) == OUTER

        # The caption's ink in the title bar, from the left end of the space left for it on.
        space = range(left + TITLE_LEFT, left + width - BUTTONS - 5 + 1)
        background = luminance(shot[left + TITLE_LEFT - 2, top + 1])
        ink = column_ink(shot, space, range(top + 1, top + TITLE_BAR - 1), background)
        found = words(ink)
        caption = designed_caption().split()
        # Every word is there, none cut at either end of that space...
        assert len(found) == len(caption), (found, caption)
        assert found[0][0] >= 2 and found[-1][1] <= len(space) - 3, (found, len(space))
        # ...and the first is the caption's first word as drawn in the frame's font.
        first, last = found[0]
        seen, expected = ink[first:last + 1], rendering(caption[0])
        assert abs(len(seen) - len(expected)) <= 2, (len(seen), len(expected))
        assert likeness(seen, expected) >= 0.7, likeness(seen, expected)

        program.terminate()
        assert program.wait(timeout=10) == 0
        assert program.stderr.read() == b""
