# SPDX-License-Identifier: MIT
"""The session: a logoff through an X session manager, managers that never
answer, babble, never register or crash, and the session ending at any moment
from the start to the end."""

import contextlib
import os
import queue
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

from desktop import Program, bare_program, program_path, stop_process, wait_for
from peers import PEERS, SILENT_OWNER, SilentDisplay, SilentSocket, Stack

MANAGER = PEERS / "xsmp_test_manager"
HOSTILE = PEERS / "hostile_session_manager"


def ice_sockets(pid):
    """The ICE listening sockets that libICE names after a process."""
    return [p for p in Path("/tmp/.ICE-unix").glob(str(pid))]


def end_by_stdin(process):
    """Ends a stand-in peer as it is meant to end, at the end of its stdin, so
    that it removes its sockets; SIGTERM and SIGKILL only when it does not."""
    process.stdin.close()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        stop_process(process)


class Collected:
    """What a process prints on a stream, read as it comes so that it never blocks."""

    def __init__(self, stream):
        self.lines = []
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.lines.append(line.rstrip("\n"))

    def __str__(self):
        return f"its stderr: {self.lines}" if self.lines else "nothing on its stderr"


class Lines:
    """What a process prints, line by line, each waited for at most a timeout."""

    def __init__(self, stream):
        self.queue = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.queue.put(line.strip() if isinstance(line, str) else line.strip().decode())

    def next(self, what, timeout=10):
        try:
            return self.queue.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"{what} said nothing for {timeout} s") from None


class SessionManager:
    """tests/peers/xsmp_test_manager on the desktop, and what it reports."""

    def __init__(self, desktop, *options):
        path = os.environ.get("TRIANGLE_TEST_SESSION_MANAGER") or MANAGER
        if not os.access(path, os.X_OK):
            raise FileNotFoundError(f"no session manager at {path}; build it (make build)")
        # Its reports on stdout, and libICE's warnings (such as that /tmp/.ICE-unix is
        # not owned by root, as an ordinary user's fresh /tmp has it) on stderr.
        self.process = subprocess.Popen([str(path), *options], env=desktop.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.lines = Lines(self.process.stdout)
        self.warnings = Collected(self.process.stderr)
        first = self.next_line()
        assert first.startswith("listening "), f"{first!r}; {self.warnings}"
        self.network_ids = first.split(" ", 1)[1]

    def next_line(self, timeout=10):
        return self.lines.next(f"the session manager ({self.warnings})", timeout)

    def expect(self, *events):
        for event in events:
            line = self.next_line()
            assert line == event, (f"the session manager said {line!r}, not {event!r}; "
                                   f"{self.warnings}")

    def log_off(self, command="logoff"):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def crash(self):
        self.process.send_signal(signal.SIGSEGV)
        self.process.wait(5)
        # A crashed listener leaves its socket behind.
        for path in ice_sockets(self.process.pid):
            path.unlink(missing_ok=True)

    def stop(self):
        end_by_stdin(self.process)
        self.process.stdout.close()
        self.process.stderr.close()


class SilentManager(SilentSocket):
    """A socket that takes every connection and never says a word, named as a
    session manager's address."""

    def __init__(self, desktop):
        super().__init__(desktop.dir / f"silent-session-manager-{time.monotonic_ns()}")
        self.network_ids = f"local/{socket.gethostname()}:{self.path}"


@contextlib.contextmanager
def registered(desktop):
    """The program started under tests/peers/xsmp_test_manager and registered
    with it, its window active: the manager and the program."""
    manager = SessionManager(desktop)
    program = None
    try:
        program = Program(desktop, {"SESSION_MANAGER": manager.network_ids})
        # One connection, the session client's own: nothing looks at the manager first.
        manager.expect("registered")
        program.wait_active()
        yield manager, program
    finally:
        if program:
            program.stop()
        manager.stop()


XSMP = "X session management (XSMP), which the desktops here speak only in X11 sessions"


@pytest.mark.x11_only(XSMP)
def test_logging_off_through_the_session_manager_ends_the_program_with_0(desktop):
    with registered(desktop) as (manager, program):
        manager.log_off()
        manager.expect("save-yourself", "saved", "die")
        assert program.wait_exit(timeout=5) == 0
        assert program.stderr() == ""
        manager.expect("closed")


@pytest.mark.x11_only(XSMP)
def test_a_manager_that_never_answers_costs_a_short_wait_and_one_line(desktop):
    silent = SilentManager(desktop)
    program = None
    try:
        program = Program(desktop, {"SESSION_MANAGER": silent.network_ids})
        program.wait_active()
        # The window does not wait for the manager: the line comes once the wait is over.
        wait_for(lambda: program.stderr(), what="the program to give up on the manager")
        assert silent.accepted, "the program never asked the session manager"
        lines = program.stderr().splitlines()
        assert lines == ["triangle: the session manager does not answer; "
                         "starting without session management"], lines
        print(f"window open {program.opened:.2f} s after the start, "
              "past a silent session manager")
        # The window works as ever: it closes with 0.
        desktop.close_window(program.window)
        assert program.wait_exit(timeout=5) == 0
    finally:
        if program:
            program.stop()
        silent.stop()


@pytest.mark.x11_only(XSMP)
@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
def test_the_session_ending_while_the_manager_is_asked_gives_0(desktop, sent):
    silent = SilentManager(desktop)
    try:
        with bare_program(dict(desktop.env, SESSION_MANAGER=silent.network_ids)) as process:
            wait_for(lambda: silent.accepted, what="the program to ask the session manager")
            process.send_signal(sent)
            assert process.wait(5) == 0
            # Ended where it was: it never went on to give up on the manager.
            assert process.stderr.read() == b""
    finally:
        silent.stop()


class HostileManager:
    """tests/peers/hostile_session_manager: a socket that misbehaves."""

    def __init__(self, desktop, mode, *options):
        self.process = subprocess.Popen([str(HOSTILE), mode, *options], env=desktop.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        first = Lines(self.process.stdout).next("the hostile session manager")
        assert first.startswith("listening "), first
        self.network_ids = first.split(" ", 1)[1]

    def stop(self):
        end_by_stdin(self.process)
        self.process.stdout.close()


def stale_tcp_ids(count):
    """Ports on this host that nothing listens on."""
    ids = []
    for _ in range(count):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            ids.append(f"tcp/127.0.0.1:{s.getsockname()[1]}")
    return ",".join(ids)


def hostile(mode, *options):
    return lambda desktop, stack: stack.enter(HostileManager(desktop, mode, *options)).network_ids


def real(*options):
    return lambda desktop, stack: stack.enter(SessionManager(desktop, *options)).network_ids


def fifo_authority(desktop, stack):
    path = desktop.dir / f"iceauthority-{time.monotonic_ns()}"
    os.mkfifo(path)
    stack.env["ICEAUTHORITY"] = str(path)
    return stack.enter(SessionManager(desktop)).network_ids


def device_authority(desktop, stack):
    stack.env["ICEAUTHORITY"] = "/dev/zero"
    return stack.enter(SessionManager(desktop)).network_ids


def platform(value, mode="stall"):
    def named(desktop, stack):
        stack.env["QT_QPA_PLATFORM"] = value
        return stack.enter(HostileManager(desktop, mode)).network_ids
    return named


# Every way a session manager or its address can fail the program: each
# costs the session management, never the window.
UNUSABLE = {
    "byte order then stall": hostile("stall"),
    "byte order then 64 bytes 0xff": hostile("garbage"),
    "random bytes": hostile("random", "7"),
    "endless data": hostile("endless"),
    "one byte every 3 s": hostile("trickle"),
    "one byte": hostile("one-byte"),
    "hangs up": hostile("hang-up"),
    "says nothing over tcp": hostile("silent", "--tcp"),
    "tcp backlog full": hostile("backlog"),
    "relative local name, stalls": hostile("stall", "--relative"),
    "three stale tcp entries": lambda desktop, stack: stale_tcp_ids(3),
    "500 stale tcp entries": lambda desktop, stack: stale_tcp_ids(500),
    # libICE's transport layer complains on stderr of its own accord.
    "a host without an address": lambda desktop, stack: "tcp/no-such-host.invalid:7",
    "stale entries, then a stall": lambda desktop, stack: (
        stale_tcp_ids(2) + "," + stack.enter(HostileManager(desktop, "stall")).network_ids),
    "never registers": real("--never-register"),
    "authority file a FIFO": fifo_authority,
    "authority file /dev/zero": device_authority,
    "QT_QPA_PLATFORM=wayland;xcb": platform("wayland;xcb"),
    "QT_QPA_PLATFORM=XCB": platform("XCB"),
}


@pytest.mark.x11_only(XSMP)
@pytest.mark.parametrize("case", UNUSABLE)
def test_an_unusable_session_manager_costs_the_session_management_and_one_line(desktop, case):
    stack = Stack()
    program = None
    try:
        ids = UNUSABLE[case](desktop, stack)
        program = Program(desktop, dict(stack.env, SESSION_MANAGER=ids))
        print(f"{case}: window open {program.opened:.2f} s after the start")
        program.wait_active()
        wait_for(lambda: program.stderr(), what="the program to give up on the manager")
        lines = program.stderr().splitlines()
        assert len(lines) == 1, lines
        assert lines[0].startswith("triangle: "), lines
        assert lines[0].endswith("; starting without session management"), lines
        time.sleep(0.5)
        assert program.process.poll() is None, "the program ended on its own"
        program.process.send_signal(signal.SIGTERM)
        assert program.wait_exit(timeout=5) == 0
    finally:
        if program:
            program.stop()
        stack.stop()


@pytest.mark.x11_only(XSMP)
def test_a_manager_that_crashes_under_the_running_program_costs_the_session_only(desktop):
    with registered(desktop) as (manager, program):
        manager.crash()
        wait_for(lambda: program.stderr(), what="the program to note the manager's end")
        assert program.stderr().splitlines() == [
            "triangle: the session manager has gone; going on without session management"]
        time.sleep(0.5)
        assert program.process.poll() is None, "the program ended with its manager"
        desktop.close_window(program.window)
        assert program.wait_exit(timeout=5) == 0


@pytest.mark.x11_only(XSMP)
def test_a_cancelled_shutdown_keeps_the_program_and_the_next_logoff_ends_it(desktop):
    with registered(desktop) as (manager, program):
        manager.log_off("cancel")
        manager.expect("save-yourself", "saved", "cancelled")
        time.sleep(0.5)
        assert program.process.poll() is None, "a cancelled shutdown ended the program"
        manager.log_off()
        manager.expect("save-yourself", "saved", "die")
        assert program.wait_exit(timeout=5) == 0
        assert program.stderr() == ""


@pytest.mark.x11_only(XSMP)
def test_the_program_killed_leaves_nothing_of_its_own_running(desktop):
    """SIGKILL gives the program no say: what it started must end on its own, and
    the session manager sees the client's connection close. The program's
    session is checked for leftovers when it is stopped."""
    with registered(desktop) as (manager, program):
        program.process.kill()
        assert program.wait_exit(timeout=5) == -signal.SIGKILL
        program.stop()
        manager.expect("closed")


def test_sigint_kills_the_program_as_a_shell_expects(desktop):
    program = Program(desktop)
    try:
        program.wait_active()
        program.process.send_signal(signal.SIGINT)
        assert program.wait_exit(timeout=5) == -signal.SIGINT
    finally:
        program.stop()


# As under nohup, or a shell that ignores SIGTERM for what it starts: sent while
# the program still loads, and when its window is up.
@pytest.mark.parametrize("when", ["loading", "running"])
@pytest.mark.parametrize("ignored", [signal.SIGHUP, signal.SIGTERM], ids=["SIGHUP", "SIGTERM"])
def test_a_signal_ignored_at_the_start_stays_ignored(desktop, ignored, when):
    with bare_program(desktop.env, ignored=(ignored,)) as process:
        if when == "loading":
            wait_for(lambda: running_its_own_code(process.pid, program_path()), interval=0.0002,
                     what="the started program to run")
            process.send_signal(ignored)
        window = wait_for(lambda: process.poll() is None and desktop.find_window(process.pid),
                          what="the program's window")
        if when == "running":
            process.send_signal(ignored)
        time.sleep(0.5)
        assert process.poll() is None, f"{ignored.name}, ignored, ended the program"
        desktop.close_window(window)
        assert process.wait(10) == 0
        assert process.stderr.read() == b""


@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
@pytest.mark.parametrize("delay", [0, 0.001, 0.002, 0.005, 0.02])
def test_the_session_ending_while_the_window_closes_gives_0(desktop, delay, sent):
    program = Program(desktop)
    try:
        desktop.close_window(program.window)
        time.sleep(delay)
        if program.process.poll() is None:
            program.process.send_signal(sent)
        assert program.wait_exit(timeout=10) == 0
    finally:
        program.stop()


@pytest.mark.x11_only("the clipboard manager's hand-over at exit is X11's protocol")
@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
def test_the_session_ending_while_a_clipboard_manager_never_takes_the_clipboard_gives_0(
        desktop, sent):
    program = Program(desktop)
    keeper = None
    try:
        program.wait_active()
        # The program holds the clipboard (Copy Result): at its end, it hands
        # the content over.
        desktop.key("ctrl+r")
        wait_for(lambda: desktop.clipboard() == "", what="the program to hold the clipboard")
        keeper = subprocess.Popen([str(SILENT_OWNER), "CLIPBOARD_MANAGER"], env=desktop.env,
                                  stdout=subprocess.PIPE)
        said = Lines(keeper.stdout)
        assert said.next("the clipboard manager") == "owner"
        desktop.close_window(program.window)
        assert said.next("the clipboard manager") == "request"
        program.process.send_signal(sent)
        assert program.wait_exit(timeout=10) == 0
    finally:
        program.stop()
        if keeper:
            stop_process(keeper)
            keeper.stdout.close()


def signal_mask(pid, field):
    """One of the process's signal sets (SigBlk, SigCgt...) from /proc, or 0."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1], 16)
    except FileNotFoundError:
        pass
    return 0


def running_its_own_code(pid, spawned):
    """Whether the process started from the file `spawned` runs code of its
    own: it has blocked or caught SIGTERM and SIGHUP, or it has already gone on
    to another executable. Before that, the kernel may still be inside exec,
    where a signal ends any process by the signal; after it, the program must
    give 0 whenever a signal comes."""
    both = (1 << (signal.SIGTERM - 1)) | (1 << (signal.SIGHUP - 1))
    if signal_mask(pid, "SigBlk") & both == both or signal_mask(pid, "SigCgt") & both == both:
        return True
    try:
        return os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(spawned)
    except FileNotFoundError:
        return False


# Measured from the first moment the started process runs code of its own: the
# program's libraries are still being loaded for the first tens of
# milliseconds, and then the display is opened.
@pytest.mark.parametrize("delay", [0, 0.001, 0.002, 0.005, 0.01, 0.02])
@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
def test_the_session_ending_in_the_first_milliseconds_after_exec_gives_0(desktop, sent, delay):
    spawned = program_path()
    for _ in range(8):
        with bare_program(desktop.env) as process:
            wait_for(lambda: running_its_own_code(process.pid, spawned), interval=0.0002,
                     what="the started program to run")
            time.sleep(delay)
            process.send_signal(sent)
            assert process.wait(5) == 0, f"{sent.name} {delay * 1000:g} ms after exec"
            assert process.stderr.read() == b""


def catches(pid, signo):
    """Whether the process has a handler of its own for the signal."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return bool(int(line.split()[1], 16) >> (signo - 1) & 1)
    except FileNotFoundError:
        pass
    return False


def has_socket(pid):
    """Whether the process has a socket open: its connection to the X server or
    the Wayland compositor."""
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")
                   for fd in os.listdir(f"/proc/{pid}/fd"))
    except (FileNotFoundError, ProcessLookupError):
        return False


def window_shown(desktop, pid):
    return desktop.window_shown(pid)


# From the moment the program can take a signal at all (before it, the
# system's loader is still at work), through its talking to the X server or the
# Wayland compositor, to its window on the screen: each moment must give 0.
MOMENTS = {
    "handler": lambda desktop, pid: catches(pid, signal.SIGTERM),
    "display": lambda desktop, pid: has_socket(pid),
    "window": window_shown,
}


@pytest.mark.parametrize("delay", [0, 0.01, 0.05])
@pytest.mark.parametrize("moment", MOMENTS)
def test_the_session_ending_at_any_moment_of_the_start_gives_0(desktop, moment, delay):
    with bare_program(desktop.env) as process:
        wait_for(lambda: MOMENTS[moment](desktop, process.pid), interval=0.0005,
                 what=f"the program's start to reach {moment}")
        time.sleep(delay)
        process.send_signal(signal.SIGTERM)
        assert process.wait(5) == 0
        assert process.stderr.read() == b""


@pytest.mark.x11_only(XSMP)
def test_a_silent_manager_does_not_delay_the_window(desktop):
    """The window opens as it opens without a session manager; the manager is given up later."""
    silent = SilentManager(desktop)
    programs = []
    try:
        times = {}
        for name, extra in (("without a manager", {}),
                            ("with a silent manager", {"SESSION_MANAGER": silent.network_ids})):
            program = Program(desktop, extra)
            programs.append(program)
            times[name] = program.opened
            assert program.stderr() == ""
            desktop.close_window(program.window)
            assert program.wait_exit(timeout=10) == 0
        print(", ".join(f"window open {took:.3f} s {name}" for name, took in times.items()))
    finally:
        for program in programs:
            program.stop()
        silent.stop()


@pytest.mark.x11_only(XSMP)
@pytest.mark.parametrize("delay", [0, 0.06, 0.2])
def test_the_session_ending_as_soon_as_the_program_is_registered_gives_0_at_once(desktop, delay):
    """Die may come before the window is shown: the program ends with 0 at
    once, and its session client goes with it."""
    manager = SessionManager(desktop)
    try:
        env = dict(desktop.env, SESSION_MANAGER=manager.network_ids)
        with bare_program(env) as process:
            manager.expect("registered")
            time.sleep(delay)
            manager.log_off()
            manager.expect("save-yourself", "saved", "die")
            assert process.wait(3) == 0, f"Die {delay * 1000:g} ms after the registration"
            assert process.stderr.read() == b""
    finally:
        manager.stop()


@pytest.mark.x11_only(XSMP)
def test_the_session_ending_while_qt_waits_on_a_silent_display_gives_0_at_once(desktop):
    """Die while the start waits inside Qt's connection to a display that does not
    answer: the program ends with 0, not with the display wait's 1 at 3.5 s."""
    manager = SessionManager(desktop)
    silent = SilentDisplay()
    try:
        env = dict(desktop.env, SESSION_MANAGER=manager.network_ids, DISPLAY=silent.display)
        with bare_program(env) as process:
            manager.expect("registered")
            # Past the bus check's wait on the same display: Qt is connecting now.
            wait_for(lambda: len(silent.accepted) >= 2, what="Qt's connection to the display")
            manager.log_off()
            manager.expect("save-yourself", "saved", "die")
            assert process.wait(3) == 0
            assert process.stderr.read() == b""
    finally:
        silent.stop()
        manager.stop()
