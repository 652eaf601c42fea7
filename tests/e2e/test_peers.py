"""Peers that never answer: the session bus, the accessibility launcher or bus,
the display and its authority file; and a screen the program cannot draw on.
None of them keeps the window from opening, or the start from ending with one
line and exit code 1."""

import os
import subprocess
import time

import pytest

import atspi
from desktop import Program, bare_program, stop_process, wait_for, wait_for_end
from peers import PrivateBus, Server, SilentDisplay, SilentSocket, visible_window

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


def test_a_display_that_never_answers_ends_the_start_with_one_line(desktop):
    silent = SilentDisplay()
    try:
        env = dict(desktop.env, DISPLAY=silent.display)
        code, lines, took = start_failure(env)
        assert silent.accepted, "the program never connected to the display"
        assert code == 1
        assert lines == [f"triangle: cannot open its window: the display {silent.display} "
                         f"does not answer"], lines
        print(f"gave up {took:.2f} s after the start")
    finally:
        silent.stop()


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
