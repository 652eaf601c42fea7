"""The window where the compositor leaves the frame to the program: on headless
weston, which offers no frames of its own, the window draws its frame itself,
at the designed outer size, with the caption's start in sight."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from desktop import Image, bare_program, stop_process, wait_for

OUTER = (418, 227)
FACE = (239, 239, 239)  # the window's face colour, which weston's desktop never shows
TITLE_BAR = 30
CAPTION_LEFT = 3 + 5 + 22 + 5  # the border, a gap, the icon and a gap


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


def test_the_window_draws_its_frame_at_the_designed_size_with_the_caption_from_its_start(weston):
    with bare_program(dict(weston.env, QT_QPA_PLATFORM="wayland")) as program:
        def window_shown():
            bounds = face_bounds(weston.screenshot())
            return bounds if bounds and bounds[2] >= 100 else None

        wait_for(window_shown, timeout=15, interval=0.3, what="the window on weston")
        time.sleep(0.5)  # the first frame, then nothing more to come
        shot = weston.screenshot()
        left, top, width, height = face_bounds(shot)
        assert (width, height) == OUTER

        # The caption's ink, in the title bar from after the icon to before the buttons.
        minimize_left = left + width - 8 - 3 * 18 - 2 * 5
        background = shot[left + CAPTION_LEFT - 2, top + 1]
        inked = [x for x in range(left + CAPTION_LEFT, minimize_left)
                 if any(shot[x, y] != background for y in range(top + 3, top + TITLE_BAR))]
        assert inked, "no caption in the title bar"
        # It starts where the caption may start, right after the icon...
        assert inked[0] - (left + CAPTION_LEFT) in range(0, 3)
        # ...and ends in an ellipsis: its last columns hold ink only in a thin band at the baseline.
        rows = {y for x in inked[-6:] for y in range(top + 3, top + TITLE_BAR)
                if shot[x, y] != background}
        assert max(rows) - min(rows) <= 3, sorted(rows)

        program.terminate()
        assert program.wait(timeout=10) == 0
        assert program.stderr.read() == b""
