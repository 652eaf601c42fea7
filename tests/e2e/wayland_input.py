# SPDX-License-Identifier: MIT
"""A mouse and a keyboard for a wlroots compositor, as a user's would be.

The pointer moves and clicks; no Debian package drives a Wayland pointer from
outside. The keyboard only stays plugged in: with none, the seat has no
keyboard, and the window loses the focus between two runs of wtype, which
types. This speaks the Wayland wire protocol itself, just enough of it: the
registry, a seat, zwlr_virtual_pointer_v1 and zwp_virtual_keyboard_v1, which
sway offers for exactly this. Each message is the object's id, then the
message's size and opcode, then its arguments in 32-bit words (strings
counted, NUL-terminated and padded to a word); a file descriptor goes beside
the message.
"""

import os
import socket
import struct
import time

BUTTON_LEFT = 0x110  # BTN_LEFT of linux/input-event-codes.h

DISPLAY_ID = 1
# requests: wl_display.sync, wl_display.get_registry, wl_registry.bind,
# zwlr_virtual_pointer_manager_v1.create_virtual_pointer and the pointer's own
SYNC, GET_REGISTRY = 0, 1
BIND = 0
CREATE_VIRTUAL_POINTER = 0
MOTION_ABSOLUTE, BUTTON, FRAME = 1, 2, 4
CREATE_VIRTUAL_KEYBOARD = 0
KEYMAP = 0
KEYMAP_FORMAT_XKB_V1 = 1
# A plain US keyboard, from the system's keyboard data, as the desktop's own.
KEYMAP_TEXT = b"""xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
\0"""
# events: wl_display.error, wl_registry.global, wl_callback.done
ERROR, GLOBAL, DONE = 0, 0, 0


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class VirtualInput:
    def __init__(self, socket_path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(str(socket_path))
        self.next_id = DISPLAY_ID + 1
        self.buffer = b""
        self.registry = self._new_id()
        self._send(DISPLAY_ID, GET_REGISTRY, struct.pack("<I", self.registry))
        globals_ = {}

        def on_global(object_id, opcode, body):
            if object_id == self.registry and opcode == GLOBAL:
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                globals_[interface] = (name, version)

        self._roundtrip(on_global)
        for needed in ("wl_seat", "zwlr_virtual_pointer_manager_v1",
                       "zwp_virtual_keyboard_manager_v1"):
            if needed not in globals_:
                raise RuntimeError(f"the compositor offers no {needed}")
        seat = self._bind(*globals_["wl_seat"], "wl_seat", 1)
        pointers = self._bind(*globals_["zwlr_virtual_pointer_manager_v1"],
                              "zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self._new_id()
        self._send(pointers, CREATE_VIRTUAL_POINTER, struct.pack("<II", seat, self.pointer))
        keyboards = self._bind(*globals_["zwp_virtual_keyboard_manager_v1"],
                               "zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self._new_id()
        self._send(keyboards, CREATE_VIRTUAL_KEYBOARD, struct.pack("<II", seat, self.keyboard))
        keymap = os.memfd_create("keymap")
        try:
            os.write(keymap, KEYMAP_TEXT)
            self._send(self.keyboard, KEYMAP,
                       struct.pack("<II", KEYMAP_FORMAT_XKB_V1, len(KEYMAP_TEXT)), fd=keymap)
        finally:
            os.close(keymap)
        self._roundtrip()

    def close(self):
        self.socket.close()

    def move(self, x, y, width, height):
        """To the pixel (x, y) of a layout of width x height pixels."""
        self._send(self.pointer, MOTION_ABSOLUTE,
                   struct.pack("<IIIII", self._time(), x, y, width, height))
        self._send(self.pointer, FRAME, b"")
        self._roundtrip()

    def click(self, button=BUTTON_LEFT):
        for state in (1, 0):  # pressed, released
            self._send(self.pointer, BUTTON, struct.pack("<III", self._time(), button, state))
            self._send(self.pointer, FRAME, b"")
        self._roundtrip()

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def _bind(self, name, offered, interface, version):
        new = self._new_id()
        self._send(self.registry, BIND, struct.pack("<I", name) + _string(interface)
                   + struct.pack("<II", min(offered, version), new))
        return new

    def _send(self, object_id, opcode, body, fd=None):
        message = struct.pack("<II", object_id, (8 + len(body)) << 16 | opcode) + body
        if fd is None:
            self.socket.sendall(message)
        else:
            socket.send_fds(self.socket, [message], [fd])

    def _roundtrip(self, on_event=None, timeout=5):
        """Until the compositor has handled every request sent so far."""
        callback = self._new_id()
        self._send(DISPLAY_ID, SYNC, struct.pack("<I", callback))
        self.socket.settimeout(timeout)
        while True:
            while len(self.buffer) >= 8:
                object_id, word = struct.unpack_from("<II", self.buffer)
                size, opcode = word >> 16, word & 0xFFFF
                if len(self.buffer) < size:
                    break
                body, self.buffer = self.buffer[8:size], self.buffer[size:]
                if object_id == DISPLAY_ID and opcode == ERROR:
                    raise RuntimeError(f"the compositor refused a request: {body[12:-1]!r}")
                if object_id == callback and opcode == DONE:
                    return
                if on_event:
                    on_event(object_id, opcode, body)
            chunk = self.socket.recv(65536)
            if not chunk:
                raise RuntimeError("the compositor closed the connection")
            self.buffer += chunk
