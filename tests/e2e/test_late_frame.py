# SPDX-License-Identifier: MIT
"""A window manager that tells the frame's extents only after the program has
stopped waiting for them: the window still takes its designed outer size and
place once they come."""

import os
import signal
import subprocess
import time

from conftest import DESIGN_OUTER
from desktop import (Desktop, check_program, program_path, start_program, stop_process,
                     wait_for)


def test_frame_extents_told_late_still_give_the_designed_outer_frame():
    desktop = Desktop()
    process = None
    try:
        # Stopped, openbox still holds the screen's window management, and
        # answers nothing: neither the request for the frame's extents nor the
        # window's map request. It goes on well after the program's wait.
        os.kill(desktop.openbox.pid, signal.SIGSTOP)
        env = {k: v for k, v in desktop.env.items() if v is not None}
        process = start_program([str(program_path())], env=env, cwd=desktop.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def created():
            r = desktop.run(["xdotool", "search", "--pid", str(process.pid),
                             "--class", "^Triangle$"], check=False)
            return r.returncode == 0 and r.stdout.split()

        wait_for(created, what="the program's windows to be made")
        time.sleep(0.6)
        os.kill(desktop.openbox.pid, signal.SIGCONT)
        window = wait_for(lambda: desktop.find_window(process.pid), what="the framed window")
        wait_for(lambda: desktop.outer_geometry(window) == DESIGN_OUTER,
                 what=f"the outer frame at {DESIGN_OUTER} "
                      f"(it is at {desktop.outer_geometry(window)})")
        stop_process(process)
        assert process.returncode == 0, process.stderr.read()
    finally:
        os.kill(desktop.openbox.pid, signal.SIGCONT)
        try:
            if process:
                check_program(process)
                process.stderr.close()
        finally:
            desktop.stop()
