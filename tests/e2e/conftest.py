# SPDX-License-Identifier: MIT
import os
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))

import atspi  # noqa: E402
import leftovers  # noqa: E402
from desktop import (Buses, Desktop, Program, WaylandDesktop, program_path,  # noqa: E402
                     stop_process, wait_for)
from picture import plain_problems, triangle_problems  # noqa: E402

# The design: positions and sizes of the controls in the client area at 96 DPI.
DESIGN = {
    ("label", "A"): (48, 40), ("label", "B"): (48, 72), ("label", "C"): (48, 104),
    ("text", "A"): (72, 32, 65), ("text", "B"): (72, 64, 65), ("text", "C"): (72, 96, 65),
    ("push button", "Compute"): (176, 32, 75, 25), ("push button", "Clear"): (288, 32, 75, 25),
}
VERDICT_AT = (176, 72)
DESIGN_OUTER = (322, 229, 418, 227)


def pytest_report_header(config):
    return f"triangle program: {program_path()}"


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "x11_only(reason): needs what only X11 has; skipped on Wayland, saying why")


def pytest_collection_modifyitems(config, items):
    for item in items:
        marker = item.get_closest_marker("x11_only")
        callspec = getattr(item, "callspec", None)
        if marker and callspec and callspec.params.get("desktop") == "wayland":
            item.add_marker(pytest.mark.skip(reason=f"X11 only: {marker.args[0]}"))


leftovers.record_started_processes()


# The suite leaves nothing of its own or its programs' in /tmp: what is there at
# the end, once every fixture has stopped what it started, is what was there at
# the start. A leftover fails the run.
TMP_AT_START = set()


def pytest_sessionstart(session):
    TMP_AT_START.update(leftovers.tmp_entries())


def pytest_sessionfinish(session, exitstatus):
    left = leftovers.new_tmp_leftovers(TMP_AT_START)
    if left:
        reporter = session.config.pluginmanager.get_plugin("terminalreporter")
        message = f"FAILED: the desktop tests left these in /tmp: {left}"
        if reporter:
            reporter.ensure_newline()
            reporter.write_line(message, red=True)
        else:
            print(message, file=sys.stderr)
        session.exitstatus = pytest.ExitCode.TESTS_FAILED


@pytest.fixture(autouse=True)
def nothing_of_the_program_left_running():
    """Every program that a test started has ended by the test's end, and left
    nothing of its own running."""
    yield
    leftovers.STARTED.check_all(stop_process)


@pytest.fixture(scope="session")
def buses():
    """One accessibility bus for every desktop: libatspi in this process keeps
    the first it talks to."""
    session = Buses()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["AT_SPI_BUS_ADDRESS"] = session.accessibility_bus
    yield session
    session.stop()


DESKTOPS = {"x11": Desktop, "wayland": WaylandDesktop}


# Every test that takes a desktop runs on X11 (Xvfb and openbox) and on Wayland
# (headless sway).
@pytest.fixture(scope="session", params=list(DESKTOPS))
def desktop(request, buses):
    session = DESKTOPS[request.param](buses=buses)
    yield session
    session.stop()


class Window:
    """The running program, seen from outside."""

    def __init__(self, desktop, extra_env=None):
        self.desktop = desktop
        self.clipboard_owners = []
        self.program = Program(desktop, extra_env)
        try:
            self.window = self.program.window
            self.program.wait_active()
            self.app = atspi.application(self.program.pid)
            wait_for(lambda: [n for n in atspi.nodes(self.app) if n.role == "text"],
                     what="the edit boxes on the accessibility bus")
        except BaseException:
            self.close()
            raise

    def close(self):
        self.program.stop()
        for owner in self.clipboard_owners:
            stop_process(owner)

    # what assistive tools see
    def app_nodes(self):
        return atspi.nodes(self.app)

    def node(self, role, name=None):
        return atspi.one(self.app, role, name)

    def client(self):
        """The client area's rectangle on the screen, as the program tells it:
        x, y, width, height."""
        return atspi.client_area(self.app).extents

    def on_screen(self, extents):
        """Where a point or rectangle that the program tells is on the screen.
        A Wayland program does not know where its window is: its rectangles are
        its own idea of its window's place, which the desktop then puts elsewhere."""
        if self.desktop.kind != "wayland":
            return extents
        x, y, *size = extents
        shown = self.desktop.geometry(self.window)
        told = self.app.get_child_at_index(0).get_extents(atspi._atspi().CoordType.SCREEN)
        return (x - told.x + shown[0], y - told.y + shown[1], *size)

    def box_text(self, letter):
        return self.node("text", letter).text

    def verdict_node(self):
        x, y, _, _ = self.client()
        vx, vy = VERDICT_AT
        labels = [n for n in atspi.nodes(self.app) if n.role == "label"
                  and n.extents[:2] == (x + self.scaled(vx), y + self.scaled(vy))]
        assert len(labels) == 1, f"no single label at the verdict's place: {labels}"
        return labels[0]

    def verdict(self):
        return self.verdict_node().text

    def wait_verdict(self, expected, timeout=10):
        wait_for(lambda: self.verdict() == expected, timeout,
                 what=f"the verdict {expected!r} (it is {self.verdict()!r})")

    def wait_box(self, letter, expected):
        wait_for(lambda: self.box_text(letter) == expected,
                 what=f"box {letter} to hold {expected!r} (it holds {self.box_text(letter)!r})")

    def focused(self):
        return atspi.focused(self.app)

    def wait_focus(self, role, name):
        wait_for(lambda: self.focused() == (role, name),
                 what=f"the focus on {role} {name!r} (it is on {self.focused()})")

    dpi = 96  # the screen's density, which the program scales its design to

    def scaled(self, design):
        return (design * self.dpi + 48) // 96

    def wait_showing_menu_item(self, name):
        wait_for(lambda: self.node("menu item", name).has("showing"),
                 what=f"the menu item {name!r} on the screen")

    # acting as a user
    def click(self, role, name):
        x, y = self.node(role, name).centre
        self.desktop.click(*self.on_screen((x, y)))

    def fill(self, a, b, c):
        """Types the three sides, each box entered by Tab so its text is replaced."""
        self.click("text", "A")
        self.wait_focus("text", "A")
        self.desktop.key("ctrl+a")
        self.desktop.type(a)
        for letter, value in (("B", b), ("C", c)):
            self.desktop.key("Tab")
            self.wait_focus("text", letter)
            self.desktop.type(value)
        for letter, value in zip("ABC", (a, b, c)):
            self.wait_box(letter, value)

    def compute(self, a, b, c, verdict):
        self.fill(a, b, c)
        self.click("push button", "Compute")
        self.wait_verdict(verdict)
        self.wait_verdict_shown()

    def wait_verdict_shown(self, timeout=10):
        """Waits until the screen shows the whole verdict: ink in the cell of each of its
        characters that has any, where the label says the character lies, and nothing white
        (a triangle's inside, which the label covers) in the label."""
        node = self.verdict_node()
        text = node.text
        cx, cy, cw, _ = self.client()
        cells = [(i, node.character_extents(i)) for i, ch in enumerate(text) if not ch.isspace()]
        lx, ly, lw, lh = node.extents

        def problems(image):
            # At an output scale of 2 (Wayland) the screenshot holds 2 x 2 pixels for each
            # pixel of the window's layout.
            k = max(1, image.width // cw)

            def pixels(x, y):
                return [image[x * k + i, y * k + j] for j in range(k) for i in range(k)]

            for y in range(ly - cy, ly - cy + lh):
                for x in range(lx - cx, lx - cx + lw):
                    if (255, 255, 255) in pixels(x, y):
                        return [f"pixel ({x}, {y}) of the label is white"]
            for i, (x, y, width, height) in cells:
                # A glyph may reach a pixel past its cell on either side.
                columns = range(x - cx - 1, x - cx + width + 1)
                if not any(max(p) < 100 for j in range(y - cy, y - cy + height)
                           for i2 in columns for p in pixels(i2, j)):
                    return [f"no ink for character {i} ({text[i]!r}) of {text!r}"]
            return []

        self.wait_picture(problems, f"the verdict {text!r} is not shown whole", timeout)

    def set_clipboard(self, text):
        self.clipboard_owners.append(self.desktop.set_clipboard(text))

    def wait_clipboard(self, expected):
        wait_for(lambda: self.desktop.clipboard() == expected,
                 what=f"the clipboard to hold {expected!r} (it holds {self.desktop.clipboard()!r})")

    # pixels
    def shot(self):
        return self.desktop.screenshot(*self.on_screen(self.client()))

    def face(self, image):
        """The window's face colour: the client area's top left corner, where nothing is."""
        return image[2, 2]

    def wait_picture(self, problems, failure, timeout=10):
        """Waits until problems(a screenshot of the client area) finds nothing wrong;
        else fails with `failure` and what it found the last time."""
        last = []

        def right():
            last[:] = problems(self.shot())
            return not last

        try:
            wait_for(right, timeout, interval=0.05, what=failure)
        except AssertionError:
            raise AssertionError(f"{failure}: {last}") from None

    def wait_triangle(self, corners, timeout=10):
        self.wait_picture(lambda image: triangle_problems(image, corners, self.face(image)),
                          f"the triangle {corners} is not shown", timeout)

    def triangle_shown(self, corners):
        image = self.shot()
        return not triangle_problems(image, corners, self.face(image))

    def wait_label_painted(self, node):
        """Waits until the label's rectangle shows dark text pixels."""
        cx, cy, _, _ = self.client()
        x, y, width, height = node.extents

        def painted():
            image = self.shot()
            return any(max(image[i, j]) < 100
                       for j in range(y - cy, y - cy + height)
                       for i in range(x - cx, x - cx + width))

        wait_for(painted, interval=0.05, what=f"the label {node.name!r} on the screen")

    def wait_plain(self, box, timeout=10):
        self.wait_picture(lambda image: plain_problems(image, box, self.face(image)),
                          f"the area {box} is not plain", timeout)


@pytest.fixture
def triangle(desktop):
    window = Window(desktop)
    yield window
    window.close()
