"""A desktop to run the program on, and the program as a user starts it.

A desktop is an X server of its own (Xvfb, on a display number it picks),
openbox as window manager, a session D-Bus and on it the accessibility bus.
Everything here is stopped again by the process id it was started with.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_PROGRAM = ROOT / "build" / "release" / "ui" / "triangle"
SCREEN = (1280, 1024)


def program_path():
    path = Path(os.environ.get("TRIANGLE_PROGRAM") or DEFAULT_PROGRAM)
    return path if path.is_absolute() else ROOT / path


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


class Desktop:
    def __init__(self, openbox_applications=""):
        self.dir = Path(tempfile.mkdtemp(prefix="triangle-e2e-"))
        self.processes = []  # in start order; stopped in reverse
        self.env = {k: v for k, v in os.environ.items() if k not in (
            "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "AT_SPI_BUS_ADDRESS",
            "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY", "SESSION_MANAGER")}
        self.env["XDG_RUNTIME_DIR"] = str(self.dir / "runtime")
        (self.dir / "runtime").mkdir(mode=0o700)
        self.env["HOME"] = str(self.dir / "home")
        (self.dir / "home").mkdir()
        try:
            self._start_x()
            self._start_openbox(openbox_applications)
            self._start_dbus()
            self._start_accessibility_bus()
        except BaseException:
            self.stop()
            raise

    def _spawn(self, argv, **kwargs):
        log = open(self.dir / (Path(argv[0]).name + ".log"), "ab")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", log)
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        log.close()
        self.processes.append(process)
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self._spawn(
                ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                 "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
                pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError(f"Xvfb ended before it took a display: see {self.dir}")
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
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

    def __init__(self, desktop, extra_env=None):
        self.desktop = desktop
        self.path = program_path()
        if not os.access(self.path, os.X_OK):
            raise FileNotFoundError(f"no program at {self.path}; build it or set TRIANGLE_PROGRAM")
        env = dict(desktop.env)
        env.update(extra_env or {})
        self.stderr_path = desktop.dir / f"triangle-{time.monotonic_ns()}.stderr"
        with open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen([str(self.path)], env=env, cwd=desktop.dir,
                                            stdout=subprocess.DEVNULL, stderr=stderr)
        self.pid = self.process.pid
        try:
            self.window = wait_for(self._find_window, what="the program's window to appear")
        except BaseException:
            self.stop()
            raise

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended at start-up with exit code "
                                 f"{self.process.returncode}: {self.stderr()}")
        r = self.desktop.run(["xdotool", "search", "--pid", str(self.pid),
                              "--class", "^Triangle$"], check=False)
        windows = [int(w) for w in r.stdout.split()]
        # The one the window manager has framed; the program's other windows
        # (group leader, selection owner) are never shown. A window started
        # minimised is framed but not on the screen.
        for window in windows:
            if self.desktop.frame_extents(window):
                return window
        return None

    def wait_active(self):
        wait_for(lambda: self.desktop.active_window() == self.window,
                 what="the program's window to become active")

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout)

    def stop(self):
        stop_process(self.process)
