# SPDX-License-Identifier: MIT
"""Runs a command as the child of this process, which stands as PID 1 of a
process namespace and, as the init of many containers does, reaps nothing but
that child: processes orphaned in the namespace stay zombies for good.
  init_that_reaps_nothing.py COMMAND [ARGUMENT...]"""

import os
import signal
import sys

child = os.fork()
if child == 0:
    # A PID 1 has every signal it does not handle ignored; the command gets
    # the dispositions it would have anywhere else.
    for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(signo, signal.SIG_DFL)
    os.execvp(sys.argv[1], sys.argv[1:])
_, status = os.waitpid(child, 0)
sys.exit(os.waitstatus_to_exitcode(status) & 0xff)
