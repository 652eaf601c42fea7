# SPDX-License-Identifier: MIT
"""The copied verdict at the program's end on X11: a clipboard manager that
takes its time gets the whole of Qt's wait for it, and one that takes longer
costs the verdict and one line."""

import subprocess

import pytest

from conftest import Window
from peers import PEERS
from test_session import Lines

SLOW_MANAGER = PEERS / "slow_clipboard_manager"
LOST = "triangle: the clipboard manager did not take the copied verdict in time; it is lost"


@pytest.mark.x11_only("the clipboard manager's hand-over (ICCCM SAVE_TARGETS) is X11's")
@pytest.mark.parametrize("delay, kept", [(2500, True), (4000, True), (6500, False)])
def test_a_slow_clipboard_manager_gets_the_verdict_or_one_line_says_it_is_lost(
        desktop, delay, kept):
    manager = subprocess.Popen([str(SLOW_MANAGER), str(delay)], env=desktop.env,
                               stdout=subprocess.PIPE, text=True, bufsize=1)
    said = Lines(manager.stdout)
    window = None
    try:
        assert said.next("the clipboard manager") == "ready"
        window = Window(desktop)
        window.compute("3", "4", "5", "Scalene")
        desktop.key("ctrl+r")
        window.wait_clipboard("Scalene")
        desktop.close_window(window.window)
        assert said.next("the clipboard manager") == "asked"
        assert window.program.wait_exit(timeout=15) == 0
        stderr = window.program.stderr().splitlines()
        if kept:
            assert said.next("the clipboard manager") == "saved Scalene"
            assert stderr == []
        else:
            assert stderr == [LOST]
    finally:
        if window:
            window.close()
        manager.kill()
        manager.wait()
        manager.stdout.close()
