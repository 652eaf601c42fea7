# SPDX-License-Identifier: MIT
"""What the tests' processes may leave behind: processes in a started program's
session once the program has ended, and entries in /tmp.

The program is started in a session of its own, so everything it starts
(helpers of its own, a bus's unixexec: program) is in that session unless it
leaves it on purpose. The stand-in peers that the tests start are in the
tests' own session and never count."""

import os
import signal
import subprocess
import time
from pathlib import Path

TMP = Path("/tmp")


def _stat(pid):
    """The state, parent and session of a process, from /proc/PID/stat, or None
    once it has gone."""
    try:
        data = Path(f"/proc/{pid}/stat").read_text()
    except (FileNotFoundError, ProcessLookupError):
        return None
    # The command name, in parentheses, may hold spaces and parentheses itself.
    fields = data[data.rindex(")") + 2:].split()
    return fields[0], int(fields[1]), int(fields[3])


def command_line(pid):
    try:
        words = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
    except (FileNotFoundError, ProcessLookupError):
        return "(gone)"
    text = " ".join(w.decode(errors="replace") for w in words if w)
    if text:
        return text
    try:
        return "[" + Path(f"/proc/{pid}/comm").read_text().strip() + "]"
    except (FileNotFoundError, ProcessLookupError):
        return "(gone)"


def live_members(session):
    """The processes of a session that still run. A zombie does not count: its
    parent reaps it, or, where PID 1 reaps nothing, it stays dead for good; a
    live parent of one in the session counts itself."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        stat = _stat(int(entry))
        if stat and stat[2] == session and stat[0] not in ("Z", "X"):
            found.append(int(entry))
    return sorted(found)


# How long the processes of a program's session get to end after the program
# itself has ended: its helpers learn of the end from the kernel at once.
GRACE = 3.0


def check_session(session, what="the program"):
    """Fails when any process of the session still runs GRACE seconds after
    the call, and ends those processes so that nothing stays."""
    deadline = time.monotonic() + GRACE
    while True:
        left = live_members(session)
        if not left or time.monotonic() > deadline:
            break
        time.sleep(0.02)
    if not left:
        return
    described = [f"{pid}: {command_line(pid)}" for pid in left]
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    raise AssertionError(f"{what} (session {session}) left {len(left)} process(es) running "
                         f"{GRACE:g} s after it ended:\n  " + "\n  ".join(described))


class Started:
    """The programs started in sessions of their own, each checked once after it
    ends; a check at the end of each test catches any that were not."""

    def __init__(self):
        self.unchecked = {}  # session -> Popen

    def add(self, process):
        self.unchecked[process.pid] = process

    def check(self, process, what="the program"):
        """Waits for the process's end (it must have been told to end) and checks
        its session, once."""
        if self.unchecked.pop(process.pid, None) is None:
            return
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)
        check_session(process.pid, what)

    def check_all(self, stop):
        """Stops and checks whatever is left unchecked; fails with everything found."""
        failures = []
        for process in list(self.unchecked.values()):
            stop(process)
            try:
                self.check(process)
            except AssertionError as failure:
                failures.append(str(failure))
        if failures:
            raise AssertionError("\n".join(failures))


STARTED = Started()


# Processes started from this suite, by process id, and the X displays its
# servers took: an entry in /tmp named after one of them is the suite's own.
OUR_PIDS = set()
OUR_DISPLAYS = set()
OUR_PATHS = set()  # the folders that the suite makes in /tmp

_popen_init = subprocess.Popen.__init__


def _recording_init(self, *args, **kwargs):
    _popen_init(self, *args, **kwargs)
    OUR_PIDS.add(self.pid)


def record_started_processes():
    """Notes the process id of every process that this suite starts."""
    subprocess.Popen.__init__ = _recording_init


def tmp_entries():
    """/tmp's entries and those of its socket folders, as paths."""
    entries = set()
    for folder in (TMP, TMP / ".ICE-unix", TMP / ".X11-unix"):
        try:
            entries |= {folder / name for name in os.listdir(folder)}
        except FileNotFoundError:
            pass
    return entries


def _lock_pid(path):
    try:
        return int(path.read_text().strip())
    except (OSError, ValueError):
        return None


def ours(path):
    """Whether a new entry in /tmp is this suite's or its programs': one of the
    folders it made, or named after a process or a display of its own. The
    machine's other users of /tmp make entries of the same kinds."""
    name = path.name
    if path in OUR_PATHS:
        return True
    if path.parent == TMP / ".X11-unix":
        if not (name.startswith("X") and name[1:].isdigit() and int(name[1:]) in OUR_DISPLAYS):
            return False
        # A display number is free again once the suite's server has ended, and another
        # user's server may take it: a socket is the suite's when its lock names a
        # server the suite started. A server that is killed leaves its lock with its
        # socket, so a leak shows there; a socket without a lock names no server.
        return _lock_pid(TMP / f".X{name[1:]}-lock") in OUR_PIDS
    if name.startswith(".X") and name.endswith("-lock") and name[2:-5].isdigit():
        owner = _lock_pid(path)
        if owner in OUR_PIDS:
            return True
        # A lock of a display the suite used, whose server is gone, was left by the suite.
        gone = owner is None or not Path(f"/proc/{owner}").exists()
        return int(name[2:-5]) in OUR_DISPLAYS and gone
    # An ICE listener's socket is named after its process; so are the stand-in
    # managers' own.
    number = name.rsplit("-", 1)[-1]
    return number.isdigit() and int(number) in OUR_PIDS


def new_tmp_leftovers(before, settle=2.0):
    """The suite's new entries in /tmp. An entry that goes within `settle` seconds
    belonged to a server of another user that was just ending (an X server
    removes its lock and its socket one after the other), not to the suite."""
    found = {p for p in tmp_entries() - before if p.exists() and ours(p)}
    if found:
        time.sleep(settle)
        found = {p for p in found if p.exists() and ours(p)}
    return sorted(str(p) for p in found)
