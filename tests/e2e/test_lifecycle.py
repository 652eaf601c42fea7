# SPDX-License-Identifier: MIT
"""How the program ends: closed by the user, told to stop, or without a display."""

import os
import signal
import subprocess
import time
from pathlib import Path

import pytest

from desktop import (Program, WaylandDesktop, check_program, program_path, start_program,
                     wait_for)
from test_session import XSMP, SessionManager


def close_as_the_desktop_asks(program, desktop):
    # openbox's _NET_CLOSE_WINDOW, sway's kill: the window is asked to close.
    desktop.close_window(program.window)


def close_with_wmctrl(program, desktop):
    # _NET_CLOSE_WINDOW: openbox sends the window WM_DELETE_WINDOW.
    desktop.run(["wmctrl", "-i", "-c", hex(program.window)])


def destroy_with_xdotool_windowclose(program, desktop):
    # Debian 12's xdotool (3.20160805) destroys the window here instead of
    # asking the window manager to close it.
    desktop.xdotool("windowclose", program.window)


def close_with_alt_f4(program, desktop):
    program.wait_active()
    desktop.key("alt+F4")


def terminate(program, desktop):
    # What the session does when the user logs off or the system shuts down.
    program.process.send_signal(signal.SIGTERM)


def hang_up(program, desktop):
    # What a closed terminal does to the program started from it.
    program.process.send_signal(signal.SIGHUP)


X11_TOOLS = "wmctrl, xdotool and openbox's Alt+F4 work on X11 windows"


@pytest.mark.parametrize("close", [
    close_as_the_desktop_asks,
    pytest.param(close_with_wmctrl, marks=pytest.mark.x11_only(X11_TOOLS)),
    pytest.param(close_with_alt_f4, marks=pytest.mark.x11_only(X11_TOOLS)),
    terminate, hang_up,
    pytest.param(destroy_with_xdotool_windowclose, marks=pytest.mark.x11_only(X11_TOOLS)),
], ids=lambda close: close.__name__)
def test_closing_ends_the_program_with_exit_code_0(desktop, close):
    program = Program(desktop)
    try:
        close(program, desktop)
        assert program.wait_exit(timeout=5) == 0
        assert program.stderr() == ""
    finally:
        program.stop()


# Qt's Wayland platform can hang for good in its teardown, after the window has
# gone: at the end one of its threads may wait on a read from the compositor
# that nobody makes. Without accessibility, on two cores, about one close in ten.
CLOSES_IN_A_ROW = 25


def test_closing_the_window_many_times_in_a_row_ends_the_program_with_0_every_time(desktop):
    # No session bus, and so no accessibility: the case where the hang is likeliest.
    no_bus = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={desktop.dir}/no-bus-here"}
    started = time.monotonic()
    slow = 0
    for attempt in range(CLOSES_IN_A_ROW):
        program = Program(desktop, no_bus)
        try:
            desktop.close_window(program.window)
            closed = time.monotonic()
            assert program.wait_exit(timeout=10) == 0, f"close {attempt}: {program.stderr()}"
            assert program.stderr() == "", f"close {attempt}"
            slow += time.monotonic() - closed > 1
        finally:
            program.stop()
    print(f"{CLOSES_IN_A_ROW} closes in {time.monotonic() - started:.1f} s; "
          f"{slow} of them took Qt's teardown over 1 s to end")


# A close request that comes as soon as the window is on the screen, while the
# program may still be busy with its start (the frame's extents, the session
# manager's answer), ends it as any other does.
EARLY_CLOSES = 30


@pytest.mark.parametrize("manager", [
    "none", pytest.param("registered", marks=pytest.mark.x11_only(XSMP))])
def test_a_close_request_50_ms_after_the_window_is_shown_ends_the_program_with_0_every_time(
        desktop, manager):
    session = SessionManager(desktop) if manager == "registered" else None
    extra = {"SESSION_MANAGER": session.network_ids} if session else {}
    try:
        for attempt in range(EARLY_CLOSES):
            program = Program(desktop, extra)
            try:
                wait_for(lambda: desktop.viewable(program.window), interval=0.005,
                         what="the window on the screen")
                time.sleep(0.05)
                desktop.close_window(program.window)
                assert program.wait_exit(timeout=5) == 0, f"close {attempt}: {program.stderr()}"
                assert program.stderr() == "", f"close {attempt}"
            finally:
                program.stop()
    finally:
        if session:
            session.stop()


def free_display():
    """A display number that no X server has taken."""
    for number in range(99, 200):
        if not (Path(f"/tmp/.X11-unix/X{number}").exists()
                or Path(f"/tmp/.X{number}-lock").exists()):
            return f":{number}"
    pytest.skip("no free display number")


def environment_without_display():
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


@pytest.mark.parametrize("display", ["broken", "none"])
def test_without_a_usable_display_the_program_says_so_in_one_line_and_exits_with_1(display):
    env = environment_without_display()
    if display == "broken":
        env["DISPLAY"] = free_display()
    process = start_program([str(program_path())], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    try:
        stdout, stderr = process.communicate(timeout=30)
    finally:
        check_program(process)
    assert process.returncode == 1
    lines = stderr.splitlines()
    assert len(lines) == 1 and lines[0].strip(), stderr
    assert stdout == ""


# sway ended in an orderly way and crashed, with the runtime folder named and
# not: Qt's own warnings differ, and come from one or two threads.
@pytest.mark.parametrize("runtime_dir", ["set", "unset"])
@pytest.mark.parametrize("signo", [signal.SIGTERM, signal.SIGKILL], ids=["TERM", "KILL"])
def test_losing_the_wayland_compositor_gives_one_line_and_exit_code_1_every_time(
        buses, signo, runtime_dir):
    extra = {"XDG_RUNTIME_DIR": None} if runtime_dir == "unset" else {}
    for attempt in range(4):
        compositor = WaylandDesktop(buses=buses)
        program = None
        try:
            program = Program(compositor, extra)
            program.wait_active()
            compositor.end_compositor(signo)
            assert program.wait_exit(timeout=10) == 1, f"attempt {attempt}"
            expected = ("triangle: lost the connection to its Wayland compositor "
                        f"{compositor.env['WAYLAND_DISPLAY']}")
            assert program.stderr().splitlines() == [expected], f"attempt {attempt}"
        finally:
            if program:
                program.stop()
            compositor.stop()
