"""The session: a logoff through an X session manager, a manager that never
answers, and the session ending at any moment of the start."""

import os
import queue
import signal
import socket
import subprocess
import threading
import time

import pytest

from desktop import ROOT, Program, program_path, stop_process, wait_for

MANAGER = ROOT / "build" / "release" / "tests" / "peers" / "xsmp_test_manager"


class SessionManager:
    """tests/peers/xsmp_test_manager on the desktop, and what it reports."""

    def __init__(self, desktop):
        path = os.environ.get("TRIANGLE_TEST_SESSION_MANAGER") or MANAGER
        if not os.access(path, os.X_OK):
            raise FileNotFoundError(f"no session manager at {path}; build it (make build)")
        self.process = subprocess.Popen([str(path)], env=desktop.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self.next_line()
        assert first.startswith("listening "), first
        self.network_ids = first.split(" ", 1)[1]

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())

    def next_line(self, timeout=10):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"the session manager said nothing for {timeout} s") from None

    def expect(self, *events):
        for event in events:
            line = self.next_line()
            assert line == event, f"the session manager said {line!r}, not {event!r}"

    def log_off(self):
        self.process.stdin.write("logoff\n")
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        stop_process(self.process)
        self.process.stdout.close()


class SilentManager:
    """A socket that takes every connection and never says a word."""

    def __init__(self, desktop):
        self.path = desktop.dir / f"silent-session-manager-{time.monotonic_ns()}"
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(str(self.path))
        self.server.listen(8)
        self.network_ids = f"local/{socket.gethostname()}:{self.path}"
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.accepted.append(connection)

    def stop(self):
        self.server.close()
        for connection in self.accepted:
            connection.close()


def test_logging_off_through_the_session_manager_ends_the_program_with_0(desktop):
    manager = SessionManager(desktop)
    program = None
    try:
        program = Program(desktop, {"SESSION_MANAGER": manager.network_ids})
        # The program first looks whether the manager answers, then Qt registers.
        manager.expect("dropped", "registered")
        program.wait_active()
        manager.log_off()
        manager.expect("save-yourself", "saved", "die")
        assert program.wait_exit(timeout=5) == 0
        assert program.stderr() == ""
        manager.expect("closed")
    finally:
        if program:
            program.stop()
        manager.stop()


def test_a_manager_that_never_answers_costs_a_short_wait_and_one_line(desktop):
    silent = SilentManager(desktop)
    program = None
    try:
        started = time.monotonic()
        program = Program(desktop, {"SESSION_MANAGER": silent.network_ids})
        opened = time.monotonic() - started
        program.wait_active()
        assert silent.accepted, "the program never asked the session manager"
        lines = program.stderr().splitlines()
        assert lines == ["triangle: the session manager does not answer; "
                         "starting without session management"], lines
        print(f"window open {opened:.2f} s after the start, past a silent session manager")
        # The window works as ever: it closes with 0.
        desktop.run(["wmctrl", "-i", "-c", hex(program.window)])
        assert program.wait_exit(timeout=5) == 0
    finally:
        if program:
            program.stop()
        silent.stop()


@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP], ids=["SIGTERM", "SIGHUP"])
def test_the_session_ending_while_the_manager_is_asked_gives_0(desktop, sent):
    silent = SilentManager(desktop)
    env = dict(desktop.env, SESSION_MANAGER=silent.network_ids)
    process = subprocess.Popen([str(program_path())], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        wait_for(lambda: silent.accepted, what="the program to ask the session manager")
        process.send_signal(sent)
        assert process.wait(5) == 0
    finally:
        stop_process(process)
        process.stderr.close()
        silent.stop()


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
    """Whether the process has a socket open: its connection to the X server."""
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}").startswith("socket:")
                   for fd in os.listdir(f"/proc/{pid}/fd"))
    except (FileNotFoundError, ProcessLookupError):
        return False


def window_shown(desktop, pid):
    r = desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                     "--class", "^Triangle$"], check=False)
    return bool(r.stdout.split())


# From the moment the program can take a signal at all (before it, the
# system's loader is still at work), through its talking to the X server, to
# its window on the screen: each moment must give 0.
MOMENTS = {
    "handler": lambda desktop, pid: catches(pid, signal.SIGTERM),
    "display": lambda desktop, pid: has_socket(pid),
    "window": window_shown,
}


@pytest.mark.parametrize("delay", [0, 0.01, 0.05])
@pytest.mark.parametrize("moment", MOMENTS)
def test_the_session_ending_at_any_moment_of_the_start_gives_0(desktop, moment, delay):
    process = subprocess.Popen([str(program_path())], env=desktop.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        wait_for(lambda: MOMENTS[moment](desktop, process.pid), interval=0.0005,
                 what=f"the program's start to reach {moment}")
        time.sleep(delay)
        process.send_signal(signal.SIGTERM)
        assert process.wait(5) == 0
        assert process.stderr.read() == b""
    finally:
        stop_process(process)
        process.stderr.close()
