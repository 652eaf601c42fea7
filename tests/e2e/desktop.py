# SPDX-License-Identifier: MIT
"""A desktop to run the program on, and the program as a user starts it.

An X11 desktop is an X server of its own (Xvfb, on a display number it picks)
and openbox as window manager; a Wayland desktop is sway, headless. Each has a
session D-Bus and on it the accessibility bus, its own or shared. Everything
here is stopped again by the process id it was started with.
"""

import contextlib
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from leftovers import OUR_DISPLAYS, OUR_PATHS, STARTED
from wayland_input import BUTTON_LEFT, VirtualInput

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "release"
DEFAULT_PROGRAM = BUILD / "ui" / "triangle"
SCREEN = (1280, 1024)
BACKGROUND = (255, 0, 255)  # the Wayland desktop's, which no window shows


def designed_caption():
    """The caption that the window's design gives, its build tag still to fill in."""
    design = (ROOT / "ui" / "triangle.cpp").read_text()
    title = re.search(r'^\s*\.Caption = "(.*)" TRIANGLE_BUILD_TAG,$', design, re.M).group(1)
    return title + "@TRIANGLE_BUILD_TAG@"


def program_path():
    path = Path(os.environ.get("TRIANGLE_PROGRAM") or DEFAULT_PROGRAM)
    return path if path.is_absolute() else ROOT / path


# The signals whose disposition a started program inherits and that these tests
# send or that end a program.
ENDING_SIGNALS = (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP)


def signals_as_a_shell_sets_them(ignored=()):
    """A preexec_fn: the signal dispositions of a program that a shell starts in
    the foreground, each ending signal at its default and none blocked, with the
    ones in ignored ignored, as nohup does. The tests may run from a background
    job, which starts with SIGINT and SIGQUIT ignored."""
    def set_them():
        for signo in ENDING_SIGNALS:
            signal.signal(signo, signal.SIG_IGN if signo in ignored else signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
    return set_them


def start_program(argv, ignored=(), **kwargs):
    """The program started as a shell starts it (signals_as_a_shell_sets_them), in
    a session of its own, so that what it leaves running once it has ended can be
    found: check_program(process) after it has ended."""
    process = subprocess.Popen(argv, preexec_fn=signals_as_a_shell_sets_them(ignored),
                               start_new_session=True, **kwargs)
    STARTED.add(process)
    return process


def check_program(process):
    """Ends the program if it still runs, and fails when anything of its own
    still runs after it has ended."""
    stop_process(process)
    STARTED.check(process)


def check_program_after(process, *stops):
    """Ends the program, runs each of stops (for one, stopping a display whose
    session bus libdbus launched: that bus ends with its display), and then fails
    when anything of the program's own still runs. Closes its stderr pipe."""
    stop_process(process)
    try:
        for stop in stops:
            stop()
    finally:
        if process is not None:
            check_program(process)
            process.stderr.close()


@contextlib.contextmanager
def bare_program(env, ignored=()):
    """The program started with env and nothing waited for: its output nowhere,
    its stderr a pipe to read. It is stopped at the end."""
    process = start_program([str(program_path())], ignored, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        yield process
    finally:
        try:
            check_program(process)
        finally:
            process.stderr.close()


class Timeout(AssertionError):
    pass


def wait_for(condition, timeout=10.0, interval=0.02, what="the condition"):
    """Polls until condition() gives something true and returns it."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def thread_stacks(pid):
    """The stacks of a running process's threads, as gdb reads them."""
    try:
        r = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"],
                           capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"(no stacks: {error})"
    lines = [line for line in (r.stdout + r.stderr).splitlines()
             if line.strip() and not line.startswith(("[New LWP", "[Thread debugging"))]
    return "\n".join(lines)


def wait_for_end(process, timeout):
    """Waits for a process that this suite started to end, and gives its exit
    code. One that has not ended in time fails the test with its threads' stacks."""
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        stacks = thread_stacks(process.pid)
        raise AssertionError(f"process {process.pid} has not ended {timeout} s later; "
                             f"its threads:\n{stacks}") from None


def stop_process(process, timeout=5.0):
    """Ends a process that this suite started: SIGTERM, then SIGKILL."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout)


def start_xvfb(spawn, screen, log, timeout=10.0):
    """Xvfb with one screen ("WIDTHxHEIGHTxDEPTH") on a display number it picks,
    started by spawn(argv, pass_fds=...): the process and its display (":N").
    log: where Xvfb says why, when it ends before it takes a display."""
    read_end, write_end = os.pipe()
    process = None
    try:
        process = spawn(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                         "-screen", "0", screen], pass_fds=(write_end,))
        os.close(write_end)
        write_end = -1
        number = b""
        deadline = time.monotonic() + timeout
        while not number.endswith(b"\n"):
            if not select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))[0]:
                raise RuntimeError(f"Xvfb took no display within {timeout:g} s: see {log}")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb ended before it took a display: see {log}")
            number += chunk
    except BaseException:
        stop_process(process)
        raise
    finally:
        os.close(read_end)
        if write_end >= 0:
            os.close(write_end)
    OUR_DISPLAYS.add(int(number))
    return process, ":" + number.decode().strip()


class Session:
    """A folder, an environment and the processes started for them."""

    def __init__(self):
        self.dir = Path(tempfile.mkdtemp(prefix="triangle-e2e-"))
        OUR_PATHS.add(self.dir)
        self.processes = []  # in start order; stopped in reverse
        self.env = {k: v for k, v in os.environ.items() if k not in (
            "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS",
            "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "SESSION_MANAGER", "SWAYSOCK")}
        self.env["XDG_RUNTIME_DIR"] = str(self.dir / "runtime")
        (self.dir / "runtime").mkdir(mode=0o700)
        self.env["HOME"] = str(self.dir / "home")
        (self.dir / "home").mkdir()
        # Programs that make temporary files (Qt's runtime folder when none is named,
        # among others) make them here, removed with the rest.
        self.env["TMPDIR"] = str(self.dir / "tmp")
        (self.dir / "tmp").mkdir()

    def _spawn(self, argv, **kwargs):
        log = open(self.dir / (Path(argv[0]).name + ".log"), "ab")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", log)
        kwargs.setdefault("env", self.env)
        process = subprocess.Popen(argv, **kwargs)
        log.close()
        self.processes.append(process)
        return process

    def run(self, argv, check=True, input=None, timeout=10):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              check=check, input=input, timeout=timeout)

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)
            if process.stdout:
                process.stdout.close()
        self.processes.clear()
        shutil.rmtree(self.dir, ignore_errors=True)


class Buses(Session):
    """A session D-Bus and on it the accessibility bus. Desktops may share one:
    this suite's own AT-SPI client keeps the first bus it is given."""

    def __init__(self):
        super().__init__()
        try:
            self._start_dbus()
            self._start_accessibility_bus()
        except BaseException:
            self.stop()
            raise

    def _start_dbus(self):
        self.dbus = self._spawn(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE)
        address = self.dbus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self.bus_launcher = self._spawn(["/usr/libexec/at-spi-bus-launcher"])

        def address():
            r = self.run(["dbus-send", "--session", "--print-reply=literal",
                          "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                         check=False)
            return r.returncode == 0 and r.stdout.strip()

        # Only for this suite's own AT-SPI client: programs find the bus through
        # the session bus, as on a user's desktop (Qt 6.4 given the address in
        # AT_SPI_BUS_ADDRESS never turns its bridge on).
        self.accessibility_bus = wait_for(address, what="the accessibility bus")
        # What a screen reader does when it starts: programs then offer their
        # accessible objects.
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                  "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                  "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"])


class DesktopSession(Session):
    """A desktop: its display server, which the kind of desktop starts, and
    then the buses, its own or the ones it is given. All of it stops again
    when any of it fails to start."""

    def __init__(self, buses=None):
        super().__init__()
        self.own_buses = buses is None
        self.buses = None
        try:
            self._start_display()
            self.buses = buses or Buses()
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.buses.env["DBUS_SESSION_BUS_ADDRESS"]
            self.accessibility_bus = self.buses.accessibility_bus
        except BaseException:
            self.stop()
            raise

    def _start_display(self):
        raise NotImplementedError

    def stop(self):
        super().stop()
        if self.own_buses and self.buses:
            self.buses.stop()


class Desktop(DesktopSession):
    """The X11 desktop."""

    kind = "x11"

    def __init__(self, openbox_applications="", buses=None):
        self.openbox_applications = openbox_applications
        super().__init__(buses)

    def _start_display(self):
        self._start_x()
        self._start_openbox(self.openbox_applications)

    def _start_x(self):
        self.xvfb, self.display = start_xvfb(self._spawn, f"{SCREEN[0]}x{SCREEN[1]}x24",
                                             self.dir / "Xvfb.log")
        self.env["DISPLAY"] = self.display

    def _start_openbox(self, applications):
        config = Path("/etc/xdg/openbox/rc.xml").read_text()
        # Rules for windows go where openbox keeps them; the rest stays as shipped.
        config = re.sub(r"<applications>.*?</applications>",
                        lambda _: f"<applications>{applications}</applications>",
                        config, flags=re.S)
        rc = self.dir / "rc.xml"
        rc.write_text(config)
        self.openbox = self._spawn(["openbox", "--config-file", str(rc), "--sm-disable"])
        wait_for(self._manager_running, what="openbox to manage the screen")

    def _manager_running(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout
        return "window id #" in out

    # --- X helpers -------------------------------------------------------------

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.xdotool("type", "--clearmodifiers", text)

    def click(self, x, y, button=1):
        # No --sync: it waits for a motion that never comes when the pointer is
        # already there. The server handles the move before the click anyway.
        self.xdotool("mousemove", x, y, "click", button)

    def find_window(self, pid):
        """The program's window that the window manager manages, or None."""
        r = self.run(["xdotool", "search", "--pid", str(pid), "--class", "^Triangle$"],
                     check=False)
        windows = [int(w) for w in r.stdout.split()]
        # The one the window manager has framed; the program's other windows
        # (group leader, selection owner) are never shown. A window started
        # minimised is framed but not on the screen.
        for window in windows:
            if self.frame_extents(window):
                return window
        return None

    def viewable(self, window):
        """Whether the window is mapped and all its ancestors too: on the screen."""
        return "Map State: IsViewable" in self.run(["xwininfo", "-id", str(window)]).stdout

    def window_shown(self, pid):
        r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                      "--class", "^Triangle$"], check=False)
        return bool(r.stdout.split())

    def close_window(self, window):
        """What the user closing the window asks of it: _NET_CLOSE_WINDOW, which
        openbox hands on as WM_DELETE_WINDOW."""
        self.run(["wmctrl", "-i", "-c", hex(window)])

    def resize(self, window, width, height):
        """The window's inside to width x height, as the user drags its frame."""
        self.xdotool("windowsize", window, width, height)
        wait_for(lambda: self.geometry(window)[2:] == (width, height),
                 what=f"the window at {width} x {height}")

    def active_window(self):
        r = self.run(["xdotool", "getactivewindow"], check=False)
        return int(r.stdout) if r.returncode == 0 and r.stdout.strip() else None

    def xprop(self, window, *names):
        return self.run(["xprop", "-id", str(window), *names], check=False).stdout

    def geometry(self, window):
        """The window's inside (no frame) in root coordinates: x, y, width, height."""
        out = self.run(["xwininfo", "-id", str(window)]).stdout
        value = {k: int(v) for k, v in re.findall(
            r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s*(-?\d+)",
            out, re.M)}
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"],
                value["Width"], value["Height"])

    def frame_extents(self, window):
        m = re.search(r"_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+)",
                      self.xprop(window, "_NET_FRAME_EXTENTS"))
        return tuple(map(int, m.groups())) if m else None  # left, right, top, bottom

    def outer_geometry(self, window):
        x, y, w, h = self.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def screenshot(self, x, y, width, height):
        """The screen's pixels in a rectangle, as an Image."""
        data = subprocess.run(
            ["import", "-display", self.display, "-window", "root",
             "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "ppm:-"],
            capture_output=True, check=True, timeout=10).stdout
        return Image.from_ppm(data)

    def save_screenshot(self, path, x, y, width, height):
        subprocess.run(["import", "-display", self.display, "-window", "root",
                        "-crop", f"{width}x{height}+{x}+{y}", "+repage", str(path)],
                       check=True, timeout=10)

    def spawn_window(self, argv):
        """Another program's window, once it is on the screen."""
        process = self._spawn(argv)

        def shown():
            r = self.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                          "--name", "."], check=False)
            return r.stdout.split()

        wait_for(shown, what=f"the window of {argv[0]}")
        return process

    def close_spawned(self, process):
        stop_process(process)
        self.processes.remove(process)

    # --- clipboard -------------------------------------------------------------

    def clipboard(self):
        """What a program pasting plain text would get, or None when nothing is offered."""
        r = self.run(["xclip", "-o", "-selection", "clipboard"], check=False)
        return r.stdout if r.returncode == 0 else None

    def set_clipboard(self, text):
        """Another program takes the clipboard; it keeps it until someone else takes it."""
        owner = subprocess.Popen(["xclip", "-i", "-selection", "clipboard", "-quiet"],
                                 env=self.env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(owner)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        wait_for(lambda: self.clipboard() == text, what=f"the clipboard to hold {text!r}")
        return owner


class WaylandDesktop(DesktopSession):
    """The Wayland desktop: sway without a screen, its windows floating where
    it puts them, over a magenta background that no window shows. sway refuses
    to run as root: then it runs as nobody, with a runtime folder of its own,
    and its clients reach it by the socket's full path."""

    kind = "wayland"

    def __init__(self, buses=None):
        self.input = None
        super().__init__(buses)

    def _start_display(self):
        home = self.dir / "sway"
        runtime = home / "runtime"
        runtime.mkdir(parents=True)
        (home / "config").write_text(
            f"output * bg {'#%02x%02x%02x' % BACKGROUND} solid_color\n"
            f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]}\n"
            "xwayland disable\n"
            'for_window [app_id=".*"] floating enable\n')
        user = {}
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chmod(self.dir, 0o711)
            for path in (home, runtime, home / "config"):
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
        runtime.chmod(0o700)
        env = {k: v for k, v in self.env.items() if not k.startswith("WLR_")}
        env.update(HOME=str(home), XDG_RUNTIME_DIR=str(runtime), WLR_BACKENDS="headless",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.sway = self._spawn(["sway", "--config", str(home / "config")], env=env, **user)

        def sockets():
            if self.sway.poll() is not None:
                raise RuntimeError(f"sway ended at start-up: see {self.dir}/sway.log")
            display = [p for p in runtime.glob("wayland-*") if not p.name.endswith(".lock")]
            ipc = list(runtime.glob("sway-ipc.*.sock"))
            return display and ipc and (display[0], ipc[0])

        self.socket, ipc = wait_for(sockets, what="sway's sockets")
        self.env["WAYLAND_DISPLAY"] = str(self.socket)
        self.env["SWAYSOCK"] = str(ipc)
        # A mouse and a keyboard plugged in for the whole session.
        self.input = VirtualInput(self.socket)

    def stop(self):
        if self.input:
            self.input.close()
            self.input = None
        super().stop()

    def end_compositor(self, signo):
        self.sway.send_signal(signo)
        self.sway.wait(10)

    # --- windows ---------------------------------------------------------------

    def swaymsg(self, *args):
        return self.run(["swaymsg", *map(str, args)]).stdout

    def _windows(self):
        found = []

        def visit(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                visit(child)

        visit(json.loads(self.swaymsg("-t", "get_tree")))
        return found

    def _window(self, window):
        return next((n for n in self._windows() if n["id"] == window), None)

    def find_window(self, pid):
        """The program's window once sway shows it, by sway's id of it."""
        return next((n["id"] for n in self._windows()
                     if n["pid"] == pid and n.get("visible")), None)

    def window_shown(self, pid):
        return self.find_window(pid) is not None

    def viewable(self, window):
        node = self._window(window)
        return bool(node and node.get("visible"))

    def title(self, window):
        return self._window(window)["name"]

    def app_id(self, window):
        return self._window(window)["app_id"]

    def geometry(self, window):
        """The window's own surface on the screen: x, y, width, height."""
        node = self._window(window)
        outer, inner = node["rect"], node["window_rect"]
        return (outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])

    def active_window(self):
        return next((n["id"] for n in self._windows() if n.get("focused")), None)

    def resize(self, window, width, height):
        """The window's own surface to width x height. sway sizes a floating
        window with its frame, of a width that differs between releases: the
        frame's share is asked of sway, and corrected by what it gives."""
        node = self._window(window)
        asked = [node["rect"]["width"] - node["window_rect"]["width"] + width,
                 node["rect"]["height"] + node["deco_rect"]["height"]
                 - node["window_rect"]["height"] + height]
        for _ in range(3):
            self.swaymsg(f"[con_id={window}]", "resize", "set", "width", asked[0], "px",
                         "height", asked[1], "px")
            try:
                wait_for(lambda: self.geometry(window)[2:] == (width, height), timeout=2,
                         what=f"the window at {width} x {height}")
                return
            except Timeout:
                got = self.geometry(window)[2:]
                asked = [asked[0] + width - got[0], asked[1] + height - got[1]]
        raise Timeout(f"sway does not make the window {width} x {height}")

    def close_window(self, window):
        """What the user closing the window asks of it."""
        self.swaymsg(f"[con_id={window}]", "kill")

    # --- input -------------------------------------------------------------------

    # A new virtual keyboard's key map reaches the program before its keys only
    # after a pause, for bare Qt programs too.
    FIRST_KEY_PAUSE_MS = "100"

    def key(self, *keys):
        argv = ["wtype", "-s", self.FIRST_KEY_PAUSE_MS]
        for key in keys:
            *modifiers, name = key.split("+")
            modifiers = [m.lower() for m in modifiers]
            for m in modifiers:
                argv += ["-M", m]
            argv += ["-k", name]
            for m in reversed(modifiers):
                argv += ["-m", m]
        self.run(argv)

    def type(self, text):
        self.run(["wtype", "-s", self.FIRST_KEY_PAUSE_MS, text])

    def click(self, x, y, button=1):
        # The pointer moves over the layout, in logical pixels: at an output
        # scale of 2 the screen's 1280 x 1024 pixels are 640 x 512 of them.
        output = json.loads(self.swaymsg("-t", "get_outputs"))[0]["rect"]
        self.input.move(x, y, output["width"], output["height"])
        self.input.click(BUTTON_LEFT + button - 1)

    # --- pixels and the clipboard ---------------------------------------------------

    def screenshot(self, x, y, width, height):
        data = subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", "-t", "ppm", "-"],
                              env=self.env, capture_output=True, check=True, timeout=10).stdout
        return Image.from_ppm(data)

    def save_screenshot(self, path, x, y, width, height):
        subprocess.run(["grim", "-g", f"{x},{y} {width}x{height}", str(path)],
                       env=self.env, check=True, timeout=10)

    def clipboard(self):
        r = self.run(["wl-paste", "--no-newline"], check=False)
        return r.stdout if r.returncode == 0 else None

    def set_clipboard(self, text):
        owner = subprocess.Popen(["wl-copy", "--foreground"], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.processes.append(owner)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        wait_for(lambda: self.clipboard() == text, what=f"the clipboard to hold {text!r}")
        return owner


class Image:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def from_ppm(cls, data):
        fields = []
        pos = 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        assert fields[0] == b"P6" and fields[3] == b"255", fields
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[pos + 1:pos + 1 + width * height * 3])

    def __getitem__(self, point):
        x, y = point
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(point)
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])


class Program:
    """The built program, started on a desktop as a user would start it."""

    def __init__(self, desktop, extra_env=None, args=(), ignored=()):
        """args: the command line after the program's name; ignored: the signals
        it starts with ignored."""
        self.desktop = desktop
        self.path = program_path()
        if not os.access(self.path, os.X_OK):
            raise FileNotFoundError(f"no program at {self.path}; build it or set TRIANGLE_PROGRAM")
        env = dict(desktop.env)
        env.update(extra_env or {})
        env = {k: v for k, v in env.items() if v is not None}  # None: left out
        self.stderr_path = desktop.dir / f"triangle-{time.monotonic_ns()}.stderr"
        started = time.monotonic()
        with open(self.stderr_path, "wb") as stderr:
            self.process = start_program([str(self.path), *args], ignored, env=env,
                                         cwd=desktop.dir, stdout=subprocess.DEVNULL,
                                         stderr=stderr)
        self.pid = self.process.pid
        try:
            self.window = wait_for(self._find_window, what="the program's window to appear")
        except BaseException:
            self.stop()
            raise
        # Seconds from the start to the window on the screen.
        self.opened = time.monotonic() - started

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended at start-up with exit code "
                                 f"{self.process.returncode}: {self.stderr()}")
        return self.desktop.find_window(self.pid)

    def wait_active(self):
        wait_for(lambda: self.desktop.active_window() == self.window,
                 what="the program's window to become active")

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def wait_exit(self, timeout=10):
        return wait_for_end(self.process, timeout)

    def stop(self):
        """Ends the program if it still runs, and checks that nothing of its own stays."""
        check_program(self.process)
