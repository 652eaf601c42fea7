# SPDX-License-Identifier: MIT
"""Peers that never answer: the session bus, the accessibility launcher or bus,
the display and its authority file; and a screen the program cannot draw on.
None of them keeps the window from opening, or the start from ending with one
line and exit code 1."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import time
from pathlib import Path

import pytest

import atspi
from leftovers import live_members
from desktop import (Program, bare_program, check_program_after, program_path, start_program,
                     stop_process, wait_for, wait_for_end)
from peers import (PrivateBus, RefusingSocket, Server, SilentDisplay, SilentSocket, Stack,
                   StallingBus, visible_window)

ACCESSIBILITY_OFF = "triangle: the {} bus does not answer; starting without accessibility"


def closes_with_0(desktop, program):
    desktop.close_window(program.window)
    assert program.wait_exit(timeout=10) == 0


def test_a_silent_session_bus_costs_accessibility_not_the_window(desktop):
    silent = SilentSocket(desktop.dir / f"silent-bus-{time.monotonic_ns()}")
    program = None
    try:
        program = Program(desktop, {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={silent.path}"})
        program.wait_active()
        assert silent.accepted, "the program never asked the session bus"
        assert program.stderr().splitlines() == [ACCESSIBILITY_OFF.format("session")]
        print(f"window open {program.opened:.2f} s after the start, past a silent session bus")
        # Without a bus, no assistive tool finds the program.
        assert program.pid not in atspi.application_pids()
        closes_with_0(desktop, program)
    finally:
        if program:
            program.stop()
        silent.stop()


@pytest.mark.parametrize("manner", ["launcher", "accessibility"])
def test_a_silent_launcher_or_accessibility_bus_costs_accessibility_not_the_window(
        desktop, manner):
    silent = SilentSocket(desktop.dir / f"silent-a11y-{time.monotonic_ns()}")
    bus = PrivateBus(desktop, "silent" if manner == "launcher" else "address",
                     f"unix:path={silent.path}")
    program = None
    try:
        program = Program(desktop, {"DBUS_SESSION_BUS_ADDRESS": bus.address})
        program.wait_active()
        assert program.stderr().splitlines() == [ACCESSIBILITY_OFF.format("accessibility")]
        if manner == "accessibility":
            assert silent.accepted, "the program never asked the accessibility bus"
        print(f"window open {program.opened:.2f} s after the start, past a silent {manner}")
        closes_with_0(desktop, program)
    finally:
        if program:
            program.stop()
        bus.stop()
        silent.stop()


def test_a_launcher_that_answers_keeps_accessibility_on(desktop):
    """The same steps as above, answered: the program is on the desktop's accessibility bus."""
    bus = PrivateBus(desktop, "address", desktop.accessibility_bus)
    program = None
    try:
        program = Program(desktop, {"DBUS_SESSION_BUS_ADDRESS": bus.address})
        program.wait_active()
        app = atspi.application(program.pid)
        wait_for(lambda: [n for n in atspi.nodes(app) if n.role == "text"],
                 what="the edit boxes on the accessibility bus")
        assert program.stderr() == ""
        closes_with_0(desktop, program)
    finally:
        if program:
            program.stop()
        bus.stop()


def start_failure(env, timeout=10):
    """Starts the program and waits for it to end: exit code, stderr lines, seconds taken."""
    started = time.monotonic()
    with bare_program(env) as process:
        wait_for_end(process, timeout)
        took = time.monotonic() - started
        return process.returncode, process.stderr.read().decode().splitlines(), took


@pytest.mark.parametrize("session_bus", ["the desktop's", "none"])
def test_a_display_that_never_answers_ends_the_start_with_one_line(desktop, session_bus):
    """Without a session bus, libdbus would look for one on the display; the
    display's own wait still decides, in one line.

    Without one, Qt 6.8 asks libdbus for the session bus while it connects to the
    display, and libdbus's dbus-launch --autolaunch then waits on the same silent
    display, as it would for any Qt program. That launch belongs to the display
    and ends with it, so what the program leaves is looked for once the display
    has gone."""
    silent = SilentDisplay()
    process = None
    try:
        env = dict(desktop.env, DISPLAY=silent.display)
        if session_bus == "none":
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            env["XDG_RUNTIME_DIR"] = str(desktop.dir / "no-runtime-folder")
        started = time.monotonic()
        process = start_program([str(program_path())], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        wait_for_end(process, 10)
        took = time.monotonic() - started
        code, lines = process.returncode, process.stderr.read().decode().splitlines()
        assert silent.accepted, "the program never connected to the display"
        assert code == 1
        assert lines == [f"triangle: cannot open its window: the display {silent.display} "
                         f"does not answer"], lines
        print(f"gave up {took:.2f} s after the start")
    finally:
        check_program_after(process, silent.stop)


@pytest.mark.x11_only("the authority file is the X display's; a Wayland compositor has none")
@pytest.mark.parametrize("kind", ["device", "fifo"])
def test_an_authority_file_that_never_ends_ends_the_start_with_one_line(desktop, kind):
    if kind == "device":
        authority = "/dev/zero"
    else:
        authority = str(desktop.dir / f"authority-fifo-{time.monotonic_ns()}")
        os.mkfifo(authority)  # nobody writes it: opening it never returns
    env = dict(desktop.env, XAUTHORITY=authority)
    code, lines, took = start_failure(env)
    assert code == 1
    assert lines == [f"triangle: cannot open its window: the display {desktop.display} does "
                     f"not answer, or its authority file {authority} cannot be read"], lines
    print(f"gave up {took:.2f} s after the start")


def test_a_screen_of_8_bits_ends_the_start_with_one_line_and_16_bits_opens(desktop):
    for depth in (8, 16):
        server = Server(desktop.dir, depth)
        try:
            env = dict(desktop.env, DISPLAY=server.display)
            if depth == 8:
                code, lines, _ = start_failure(env)
                assert code == 1
                assert lines == [f"triangle: cannot open its window: the screen of display "
                                 f"{server.display} shows 8-bit PseudoColor, which it cannot "
                                 f"draw in"], lines
                continue
            with bare_program(env) as process:
                wait_for(lambda: process.poll() is not None or visible_window(env, process.pid),
                         what=f"the window on a screen of {depth} bits")
                assert process.poll() is None, process.stderr.read()
                # The boxes take the focus and the caret: what crashed on 8 bits draws here.
                # Without a window manager the window under the pointer takes the keys.
                subprocess.run(["xdotool", "mousemove", "500", "300", "click", "1"], env=env,
                               check=True, timeout=10)
                subprocess.run(["xdotool", "type", "--delay", "20", "345"], env=env,
                               check=True, timeout=10)
                time.sleep(0.5)
                assert process.poll() is None
        finally:
            server.stop()


def test_a_silent_accessibility_bus_named_by_the_display_costs_accessibility_not_the_window(
        desktop):
    """A launcher leaves the accessibility bus's address on the root window too; Qt connects
    to it once the session bus answers."""
    silent = SilentSocket(desktop.dir / f"silent-root-a11y-{time.monotonic_ns()}")
    server = Server(desktop.dir, 24)
    try:
        env = dict(desktop.env, DISPLAY=server.display)
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                        f"unix:path={silent.path}"], env=env, check=True, timeout=10)
        started = time.monotonic()
        with bare_program(env) as process:
            wait_for(lambda: process.poll() is not None or visible_window(env, process.pid),
                     what="the window")
            opened = time.monotonic() - started
            assert process.poll() is None, process.stderr.read()
            assert silent.accepted, "the program never asked the accessibility bus"
            print(f"window open {opened:.2f} s after the start, past a silent bus on the display")
            stop_process(process)
            assert process.returncode == 0
            assert process.stderr.read().decode().splitlines() == [
                ACCESSIBILITY_OFF.format("accessibility")]
    finally:
        server.stop()
        silent.stop()



def test_without_a_session_bus_a_silent_bus_named_by_the_display_costs_accessibility_only(
        desktop):
    """No session bus anywhere: Qt launches one of its own and still connects to the
    display's accessibility bus, so the check asks that bus too.

    The session bus that libdbus launches for the display (dbus-launch --autolaunch)
    belongs to the display and outlives the program by design, as it would for any
    Qt program; it ends with the display. So what the program leaves is looked for
    once the display has gone."""
    silent = SilentSocket(desktop.dir / f"silent-root-a11y-{time.monotonic_ns()}")
    server = Server(desktop.dir, 24)
    runtime = desktop.dir / f"empty-runtime-{time.monotonic_ns()}"
    runtime.mkdir(mode=0o700)
    process = None
    try:
        env = dict(desktop.env, DISPLAY=server.display, XDG_RUNTIME_DIR=str(runtime))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                        f"unix:path={silent.path}"], env=env, check=True, timeout=10)
        process = start_program([str(program_path())], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        wait_for(lambda: process.poll() is not None or visible_window(env, process.pid),
                 what="the window")
        assert process.poll() is None, process.stderr.read()
        assert silent.accepted, "the program never asked the accessibility bus"
        stop_process(process)
        assert process.returncode == 0
        assert process.stderr.read().decode().splitlines() == [
            ACCESSIBILITY_OFF.format("accessibility")]
    finally:
        try:
            check_program_after(process, server.stop)
        finally:
            silent.stop()
            shutil.rmtree(runtime)

def machine_id():
    """The machine's id, read where libdbus reads it."""
    for path in ("/var/lib/dbus/machine-id", "/etc/machine-id"):
        try:
            return Path(path).read_text().strip()
        except FileNotFoundError:
            pass
    raise AssertionError("no machine id for dbus-launch")


def process_state(pid):
    """The state letter of a process from /proc/PID/stat, or None once it has gone."""
    try:
        data = Path(f"/proc/{pid}/stat").read_text()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return data[data.rindex(")") + 2]


class AutolaunchedBus:
    """The session bus that libdbus launches for a display without one, launched as
    libdbus launches it. dbus-launch leaves the bus's address on the display, in the
    _DBUS_SESSION_BUS_ADDRESS property of the window that owns the selection
    _DBUS_SESSION_BUS_SELECTION_<user>_<machine id>, and keeps a process of its own
    that ends the bus with the display."""

    def __init__(self, env):
        launch = subprocess.Popen(
            ["dbus-launch", "--autolaunch", machine_id(), "--binary-syntax", "--close-stderr"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, start_new_session=True)
        output, _ = launch.communicate(timeout=10)
        assert launch.returncode == 0, "dbus-launch failed"
        address, rest = output.split(b"\0", 1)
        self.address = address.decode()
        # The binary syntax gives the daemon's process as a native pid_t.
        self.daemon = struct.unpack("=i", rest[:4])[0]
        # dbus-launch's own process stays in the session it was started in.
        self.launchers = live_members(launch.pid)
        assert self.launchers, "dbus-launch left no process to end the bus with the display"

    def stop(self):
        """Lets the daemon run again and ends it with SIGTERM, so that it removes its
        socket; then ends dbus-launch's process."""
        if process_state(self.daemon) not in (None, "Z"):
            os.kill(self.daemon, signal.SIGCONT)
            os.kill(self.daemon, signal.SIGTERM)
            wait_for(lambda: process_state(self.daemon) in (None, "Z"), what="the bus's end")
        for pid in self.launchers:
            if process_state(pid) not in (None, "Z"):
                os.kill(pid, signal.SIGKILL)
        wait_for(lambda: all(process_state(pid) in (None, "Z") for pid in self.launchers),
                 what="dbus-launch's end")


def test_without_a_session_bus_a_silent_bus_launched_for_the_display_costs_accessibility_only(
        desktop):
    """No session bus address and no bus in the runtime folder: libdbus looks for the
    bus that dbus-launch left on the display before it launches one, and Qt connects
    to that bus, so the check asks it too.

    The autolaunched bus belongs to the display, so what the program leaves is
    looked for once the display has gone. On Wayland the program runs on the
    compositor, and libdbus still finds the bus through DISPLAY."""
    server = Server(desktop.dir, 24)
    runtime = desktop.dir / f"empty-runtime-{time.monotonic_ns()}"
    runtime.mkdir(mode=0o700)
    bus = process = None
    try:
        env = dict(desktop.env, DISPLAY=server.display, XDG_RUNTIME_DIR=str(runtime))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        bus = AutolaunchedBus(env)
        os.kill(bus.daemon, signal.SIGSTOP)
        wait_for(lambda: process_state(bus.daemon) == "T", what="the bus stopped")
        if desktop.kind == "wayland":
            env["QT_QPA_PLATFORM"] = "wayland"
        started = time.monotonic()
        process = start_program([str(program_path())], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        wait_for(lambda: process.poll() is not None or (
            desktop.window_shown(process.pid) if desktop.kind == "wayland"
            else visible_window(env, process.pid)), what="the window")
        opened = time.monotonic() - started
        assert process.poll() is None, process.stderr.read()
        print(f"window open {opened:.2f} s after the start, past a silent autolaunched bus")
        stop_process(process)
        assert process.returncode == 0
        assert process.stderr.read().decode().splitlines() == [
            ACCESSIBILITY_OFF.format("session")]
    finally:
        try:
            check_program_after(process, server.stop)
        finally:
            if bus is not None:
                bus.stop()
            shutil.rmtree(runtime)


def test_on_wayland_a_silent_display_named_for_the_session_bus_costs_accessibility_only(
        desktop):
    """Without a session bus, libdbus on Wayland looks for one on the X display that
    DISPLAY names, and would wait on that display without a limit."""
    if desktop.kind != "wayland":
        pytest.skip("on X11 the program's window is on that display, which decides alone")
    silent = SilentDisplay()
    runtime = desktop.dir / f"empty-runtime-{time.monotonic_ns()}"
    runtime.mkdir(mode=0o700)
    try:
        env = dict(desktop.env, DISPLAY=silent.display, XDG_RUNTIME_DIR=str(runtime),
                   QT_QPA_PLATFORM="wayland")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        started = time.monotonic()
        with bare_program(env) as process:
            wait_for(lambda: process.poll() is not None or desktop.window_shown(process.pid),
                     what="the window")
            opened = time.monotonic() - started
            assert process.poll() is None, process.stderr.read()
            assert silent.accepted, "the program never looked on the display"
            print(f"window open {opened:.2f} s after the start, past a silent display")
            stop_process(process)
            assert process.returncode == 0
            assert process.stderr.read().decode().splitlines() == [
                ACCESSIBILITY_OFF.format("session")]
    finally:
        silent.stop()
        shutil.rmtree(runtime)


def silent_bus(desktop, stack, env):
    return stack.enter(SilentSocket(desktop.dir / f"silent-{time.monotonic_ns()}"))


def refusing_bus(answer):
    def start(desktop, stack, env):
        return stack.enter(RefusingSocket(desktop.dir / f"refusing-{time.monotonic_ns()}", answer))
    return start


def stalling_bus(*answers, flood=False):
    def start(desktop, stack, env):
        return stack.enter(StallingBus(desktop.dir / f"stalling-{time.monotonic_ns()}", answers,
                                       flood))
    return start


def session_address(start):
    """The peer as the session bus, named in DBUS_SESSION_BUS_ADDRESS."""
    def case(desktop, stack, env):
        env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={start(desktop, stack, env).path}"
        return "session"
    return case


def runtime_bus(desktop, stack, env):
    """No address at all: the bus library's default, $XDG_RUNTIME_DIR/bus, is silent."""
    runtime = desktop.dir / f"runtime-{time.monotonic_ns()}"
    runtime.mkdir(mode=0o700)
    stack.enter(SilentSocket(runtime / "bus"))
    env["XDG_RUNTIME_DIR"] = str(runtime)
    env["DBUS_SESSION_BUS_ADDRESS"] = None
    return "session"


def unixexec(variable, kind):
    """An address that starts a program which never speaks the protocol."""
    def case(desktop, stack, env):
        env[variable] = "unixexec:path=/bin/sleep,argv1=600"
        return kind
    return case


# Sets the root window's AT_SPI_BUS as a STRING of 32-bit items, as xprop cannot.
SET_32_BIT_STRING = r"""
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XInternAtom.restype = ctypes.c_ulong
x11.XDefaultRootWindow.restype = ctypes.c_ulong
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(ctypes.c_void_p(display))
atom = x11.XInternAtom(ctypes.c_void_p(display), b"AT_SPI_BUS", 0)
data = sys.argv[1].encode()
data += b"\0" * (-len(data) % 4)
items = (ctypes.c_long * (len(data) // 4))(
    *[int.from_bytes(data[i:i + 4], sys.byteorder) for i in range(0, len(data), 4)])
x11.XChangeProperty(ctypes.c_void_p(display), ctypes.c_ulong(root), ctypes.c_ulong(atom),
                    ctypes.c_ulong(31), 32, 0, items, len(items))
x11.XSync(ctypes.c_void_p(display), 0)
"""


def on_display(bits, start):
    """The peer named by the display's AT_SPI_BUS, written in 8-bit or 32-bit items."""
    def case(desktop, stack, env):
        peer = start(desktop, stack, env)
        server = stack.enter(Server(desktop.dir, 24))
        env["DISPLAY"] = server.display
        address = f"unix:path={peer.path}"
        command = (["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address]
                   if bits == 8 else [sys.executable, "-c", SET_32_BIT_STRING, address])
        subprocess.run(command, env=dict(desktop.env, DISPLAY=server.display), check=True,
                       timeout=10)
        return "accessibility"
    return case


# Buses that keep the bus library waiting without a limit, however they do it.
UNANSWERED = {
    "session bus rejects the login, then silent": session_address(
        refusing_bus(b"REJECTED DBUS_COOKIE_SHA1\r\n")),
    "session bus answers ERROR, then silent": session_address(refusing_bus(b"ERROR\r\n")),
    "session bus answers DATA, then silent": session_address(refusing_bus(b"DATA\r\n")),
    "session bus answers garbage, then silent": session_address(refusing_bus(b"WHAT\r\n")),
    "session bus answers the hello, then stalls": session_address(stalling_bus("Hello")),
    "session bus answers the hello and NameHasOwner, then stalls every call": session_address(
        stalling_bus("Hello", "NameHasOwner")),
    "session bus floods signals, never answers the hello": session_address(
        stalling_bus(flood=True)),
    "session bus unixexec:": unixexec("DBUS_SESSION_BUS_ADDRESS", "session"),
    "accessibility bus unixexec:": unixexec("AT_SPI_BUS_ADDRESS", "accessibility"),
    "no address, silent $XDG_RUNTIME_DIR/bus": runtime_bus,
}
DISPLAY_ONLY = pytest.mark.x11_only("the display's AT_SPI_BUS is X11's")
UNANSWERED_ON_DISPLAY = {
    "display names a rejecting bus": on_display(
        8, refusing_bus(b"REJECTED DBUS_COOKIE_SHA1\r\n")),
    "display names a silent bus in 32-bit format": on_display(32, silent_bus),
}
UNANSWERED.update(UNANSWERED_ON_DISPLAY)


@pytest.mark.parametrize("case", [
    pytest.param(case, marks=[DISPLAY_ONLY] if case in UNANSWERED_ON_DISPLAY else [])
    for case in UNANSWERED])
def test_a_bus_that_keeps_the_library_waiting_costs_accessibility_not_the_window(desktop, case):
    stack = Stack()
    env = dict(desktop.env)
    try:
        kind = UNANSWERED[case](desktop, stack, env)
        env = {k: v for k, v in env.items() if v is not None}
        started = time.monotonic()
        on_display = case in UNANSWERED_ON_DISPLAY
        with bare_program(env) as process:
            wait_for(lambda: process.poll() is not None or (
                visible_window(env, process.pid) if on_display
                else desktop.window_shown(process.pid)), what="the window")
            opened = time.monotonic() - started
            assert process.poll() is None, process.stderr.read()
            print(f"{case}: window open {opened:.2f} s after the start")
            stop_process(process)
            assert process.returncode == 0
            assert process.stderr.read().decode().splitlines() == [ACCESSIBILITY_OFF.format(kind)]
    finally:
        stack.stop()
