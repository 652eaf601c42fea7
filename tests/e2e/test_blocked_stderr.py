# SPDX-License-Identifier: MIT
"""A stderr that takes nothing (a full pipe that nobody reads): the program's
own lines are lost, never its window or its end."""

import fcntl
import os
import signal
import subprocess
import time

import pytest

from desktop import check_program, program_path, start_program, wait_for
from peers import SilentSocket


def full_pipe():
    """A pipe whose write end blocks: filled up, and its read end never read."""
    read, write = os.pipe()
    flags = fcntl.fcntl(write, fcntl.F_GETFL)
    fcntl.fcntl(write, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        while True:
            os.write(write, b"x" * 4096)
    except BlockingIOError:
        pass
    fcntl.fcntl(write, fcntl.F_SETFL, flags)
    return read, write


def shown_and_ended_with_a_blocked_stderr(desktop, env, after_shown=None):
    """Starts the program with stderr a full pipe, waits for its window, runs
    after_shown, and requires SIGTERM to end it with 0, leaving nothing of its own."""
    read, write = full_pipe()
    process = None
    try:
        process = start_program([str(program_path())], env=env, stdout=subprocess.DEVNULL,
                                stderr=write)
        os.close(write)
        write = None
        wait_for(lambda: process.poll() is not None or desktop.window_shown(process.pid),
                 what="the window")
        assert process.poll() is None
        if after_shown:
            after_shown()
        process.send_signal(signal.SIGTERM)
        assert process.wait(5) == 0
    finally:
        if process:
            check_program(process)
        if write is not None:
            os.close(write)
        os.close(read)


@pytest.mark.parametrize("peer", ["session bus", "session manager"])
def test_a_blocked_stderr_loses_the_line_and_keeps_the_window_and_the_end(desktop, peer):
    silent = SilentSocket(desktop.dir / f"silent-{time.monotonic_ns()}")
    env = {k: v for k, v in desktop.env.items() if v is not None}
    if peer == "session bus":
        env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={silent.path}"
    else:
        env["SESSION_MANAGER"] = f"local/{os.uname().nodename}:{silent.path}"
    try:
        # Past the wait for the manager, whose line goes nowhere, the loop still answers.
        shown_and_ended_with_a_blocked_stderr(
            desktop, env, (lambda: time.sleep(2.5)) if peer == "session manager" else None)
    finally:
        silent.stop()


def test_qt_writing_to_a_blocked_stderr_keeps_the_window_and_the_end(desktop):
    """Qt's own messages (here its debug lines on the X11 platform's events, many
    of them from the start on) go through the program's writer: lost, never waited on."""
    env = {k: v for k, v in desktop.env.items() if v is not None}
    env["QT_LOGGING_RULES"] = "qt.qpa.*=true"
    shown_and_ended_with_a_blocked_stderr(desktop, env)
