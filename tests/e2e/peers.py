# SPDX-License-Identifier: MIT
"""Peers that take a connection and then misbehave: a socket that never says a
word, a bus daemon of its own with a stand-in for the accessibility launcher,
an X server of its own at a chosen depth. Each is stopped again by whoever
started it; each wait on one has a timeout of its own."""

import socket
import subprocess
import sys
import threading
from pathlib import Path

from desktop import BUILD, start_xvfb, stop_process, wait_for
from leftovers import OUR_DISPLAYS

# The peers built with the program, in tests/peers.
PEERS = BUILD / "tests" / "peers"
SILENT_OWNER = PEERS / "silent_clipboard_owner"


class SilentSocket:
    """A unix socket that takes every connection and never says a word."""

    def __init__(self, path):
        self.path = Path(path)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(str(self.path))
        self.server.listen(16)
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.accepted.append(connection)
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        """What the socket says to a connection: here, nothing."""

    def stop(self):
        self.server.close()
        for connection in self.accepted:
            connection.close()
        self.path.unlink(missing_ok=True)


class RefusingSocket(SilentSocket):
    """A unix socket that answers the login's first line once, as told, then never again."""

    def __init__(self, path, answer):
        self.answer = answer
        super().__init__(path)

    def _serve(self, connection):
        data = b""
        try:
            while b"\r\n" not in data:
                chunk = connection.recv(256)
                if not chunk:
                    return
                data += chunk
            connection.sendall(self.answer)
        except OSError:
            pass


class StallingBus(SilentSocket):
    """A session bus that logs a client in and answers the calls it is told to,
    marshalled by GLib's bus library, and no others; or, flooding, sends signals
    without end and answers nothing, not even the hello."""

    def __init__(self, path, answers=(), flood=False):
        self.answers, self.flood = set(answers), flood
        super().__init__(path)

    def _serve(self, connection):
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        try:
            data = b""
            while b"BEGIN\r\n" not in data:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                data += chunk
                if data.count(b"\r\n") == 1 and b"AUTH" in data and not data.endswith(b"OK"):
                    connection.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
                    data += b"OK"
                if b"NEGOTIATE_UNIX_FD\r\n" in data and b"AGREE" not in data:
                    connection.sendall(b"AGREE_UNIX_FD\r\n")
                    data += b"AGREE"
            if self.flood:
                signal = Gio.DBusMessage.new_signal(
                    "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged")
                signal.set_serial(1)
                blob = signal.to_blob(Gio.DBusCapabilityFlags.NONE)
                while True:
                    connection.sendall(blob)
            pending = data.split(b"BEGIN\r\n", 1)[1]
            serial = 0
            while True:
                while len(pending) < 16 or len(pending) < Gio.DBusMessage.bytes_needed(pending[:16]):
                    chunk = connection.recv(4096)
                    if not chunk:
                        return
                    pending += chunk
                size = Gio.DBusMessage.bytes_needed(pending[:16])
                call = Gio.DBusMessage.new_from_blob(pending[:size], Gio.DBusCapabilityFlags.NONE)
                pending = pending[size:]
                if call.get_member() not in self.answers:
                    continue  # never answered
                reply = call.new_method_reply()
                if call.get_member() == "Hello":
                    reply.set_body(GLib.Variant("(s)", (":1.1",)))
                elif call.get_member() == "NameHasOwner":
                    reply.set_body(GLib.Variant("(b)", (True,)))
                serial += 1
                reply.set_serial(serial)
                reply.set_destination(":1.1")
                connection.sendall(reply.to_blob(Gio.DBusCapabilityFlags.NONE))
        except OSError:
            pass


class Stack:
    """What a case started, stopped again at the end; the program's environment."""

    def __init__(self):
        self.started, self.env = [], {}

    def enter(self, thing):
        self.started.append(thing)
        return thing

    def stop(self):
        for thing in reversed(self.started):
            thing.stop()


def spare_display_number():
    """An X display number that no server on this machine has taken."""
    for number in range(900, 1000):
        if not (Path(f"/tmp/.X11-unix/X{number}").exists()
                or Path(f"/tmp/.X{number}-lock").exists()):
            return number
    raise RuntimeError("no spare X display number between 900 and 999")


class SilentDisplay(SilentSocket):
    """An X display whose server takes the connection and never answers."""

    def __init__(self):
        Path("/tmp/.X11-unix").mkdir(mode=0o1777, exist_ok=True)
        number = spare_display_number()
        super().__init__(f"/tmp/.X11-unix/X{number}")
        OUR_DISPLAYS.add(number)
        self.display = f":{number}"


class Server:
    """An X server of its own (Xvfb) with one screen of the given depth, no window manager."""

    def __init__(self, workdir, depth):
        path = Path(workdir) / f"Xvfb-depth{depth}.log"
        with open(path, "ab") as log:
            self.process, self.display = start_xvfb(
                lambda argv, **kwargs: subprocess.Popen(argv, stdout=log, stderr=log, **kwargs),
                f"640x480x{depth}", path)

    def stop(self):
        stop_process(self.process)


# The stand-in for the accessibility launcher: it owns org.a11y.Bus on the bus
# it is given and treats what is asked of it as its manner says.
#   silent:  asked anything, it never answers
#   address: accessibility on, and the address it was given as the bus's
LAUNCHER = r"""
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib

bus_address, manner, a11y_address = sys.argv[1:4]
connection = Gio.DBusConnection.new_for_address_sync(
    bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def answer(message):
    member = message.get_member()
    reply = message.new_method_reply()
    if member == "GetAddress":
        reply.set_body(GLib.Variant("(s)", (a11y_address,)))
    elif member == "Get":
        reply.set_body(GLib.Variant("(v)", (GLib.Variant("b", True),)))
    else:
        reply = message.new_method_error_literal(
            "org.freedesktop.DBus.Error.UnknownMethod", member or "")
    connection.send_message(reply, Gio.DBusSendMessageFlags.NONE)


def incoming(connection_, message, is_incoming):
    if not is_incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
        return message
    if message.get_destination() not in ("org.a11y.Bus", connection.get_unique_name()):
        return message
    if manner != "silent":
        GLib.idle_add(lambda: answer(message) and False)
    return None  # handled here, or never


connection.add_filter(incoming)
connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "RequestName", GLib.Variant("(su)", ("org.a11y.Bus", 4)), None,
                     Gio.DBusCallFlags.NONE, 5000, None)
print("ready", flush=True)
GLib.MainLoop().run()
"""


class PrivateBus:
    """A session bus daemon of its own, with the launcher's stand-in on it."""

    def __init__(self, desktop, manner, accessibility_address=""):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.launcher = None
        try:
            self.address = self._line(self.daemon.stdout, "the bus daemon's address")
            self.launcher = subprocess.Popen(
                [sys.executable, "-c", LAUNCHER, self.address, manner, accessibility_address],
                env=desktop.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            line = self._line(self.launcher.stdout, "the launcher's stand-in")
            assert line == "ready", line
        except BaseException:
            self.stop()
            raise

    @staticmethod
    def _line(stream, what, timeout=10):
        lines = []
        reader = threading.Thread(target=lambda: lines.append(stream.readline()), daemon=True)
        reader.start()
        reader.join(timeout)
        if not lines or not lines[0]:
            raise AssertionError(f"nothing from {what} within {timeout} s")
        return lines[0].decode().strip()

    def stop(self):
        for process in (self.launcher, self.daemon):
            stop_process(process)
            if process and process.stdout:
                process.stdout.close()


def visible_window(env, pid):
    """Whether the process shows a window on the display that env names."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid),
                        "--class", "^Triangle$"], env=env, capture_output=True, text=True,
                       timeout=10)
    return bool(r.stdout.split())


__all__ = ["PEERS", "SILENT_OWNER", "SilentSocket", "RefusingSocket", "StallingBus", "Stack", "SilentDisplay", "Server", "PrivateBus",
           "visible_window", "wait_for"]
