"""How the program ends: closed by the user, told to stop, or without a display."""

import os
import signal
import subprocess
from pathlib import Path

import pytest

from desktop import Program, program_path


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


@pytest.mark.parametrize("close", [
    close_with_wmctrl, close_with_alt_f4, terminate, hang_up, destroy_with_xdotool_windowclose,
], ids=lambda close: close.__name__)
def test_closing_ends_the_program_with_exit_code_0(desktop, close):
    program = Program(desktop)
    try:
        close(program, desktop)
        assert program.wait_exit(timeout=5) == 0
        assert program.stderr() == ""
    finally:
        program.stop()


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
    result = subprocess.run([str(program_path())], env=env, capture_output=True, text=True,
                            timeout=30)
    assert result.returncode == 1
    lines = result.stderr.splitlines()
    assert len(lines) == 1 and lines[0].strip(), result.stderr
    assert result.stdout == ""
