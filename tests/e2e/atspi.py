# SPDX-License-Identifier: MIT
"""What assistive tools see of the program, over AT-SPI.

The accessibility bus is that of the session desktop; the environment must name
it before the first call (libatspi keeps its first connection).
"""

from dataclasses import dataclass

from desktop import wait_for


def _atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def role_name(accessible):
    """The object's role, named as AT-SPI 2.46 (Debian 12) names it ("push button").

    AT-SPI 2.56 (Debian 13) renamed the push button's role "button", in get_role_name()
    and in its enum's nick alike; the role's number stayed. So the tests name roles by
    the number, in the older words."""
    Atspi = _atspi()
    role = accessible.get_role()
    if role == Atspi.Role.PUSH_BUTTON:
        return "push button"
    return Atspi.role_get_name(role)


@dataclass
class Node:
    accessible: object
    role: str
    name: str
    extents: tuple  # x, y, width, height on the screen
    states: frozenset
    depth: int

    @property
    def text(self):
        """The text the object offers through its text interface, or None."""
        if "Text" not in self.accessible.get_interfaces():
            return None
        return _atspi().Text.get_text(self.accessible, 0, -1)

    @property
    def centre(self):
        x, y, w, h = self.extents
        return x + w // 2, y + h // 2

    def has(self, state):
        return state in self.states

    def character_extents(self, offset):
        """Where the object says its character at `offset` lies on the screen."""
        Atspi = _atspi()
        rect = Atspi.Text.get_character_extents(self.accessible, offset, Atspi.CoordType.SCREEN)
        return rect.x, rect.y, rect.width, rect.height


def application(pid, timeout=10):
    """The program's accessible application, once it shows its window."""
    Atspi = _atspi()

    def find():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count():
                    # Read afresh each time: the tests ask right after acting.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:
                continue  # an application going away while we look
        return None

    return wait_for(find, timeout, what=f"process {pid} on the accessibility bus")


def application_pids():
    """The process ids of the applications on the accessibility bus now."""
    Atspi = _atspi()
    desktop = Atspi.get_desktop(0)
    pids = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None:
                pids.append(app.get_process_id())
        except Exception:
            continue  # an application going away while we look
    return pids


def nodes(app):
    """Every object of the application, depth first, in child order."""
    Atspi = _atspi()
    found = []

    def visit(accessible, depth):
        accessible.clear_cache()
        try:
            rect = accessible.get_extents(Atspi.CoordType.SCREEN)
            extents = (rect.x, rect.y, rect.width, rect.height)
        except Exception:
            extents = None
        states = accessible.get_state_set().get_states()
        found.append(Node(accessible, role_name(accessible), accessible.get_name() or "",
                          extents, frozenset(s.value_nick for s in states), depth))
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                visit(child, depth + 1)

    visit(app, 0)
    return found


def find(app, role, name=None):
    matches = [n for n in nodes(app) if n.role == role and (name is None or n.name == name)]
    assert matches, f"no {role} named {name!r} among the program's accessible objects"
    return matches


def one(app, role, name=None):
    matches = find(app, role, name)
    assert len(matches) == 1, f"{len(matches)} objects {role} {name!r}: {matches}"
    return matches[0]


def focused(app):
    """The object that holds the keyboard focus, as (role, name)."""
    for node in nodes(app):
        if node.has("focused") and node.role not in ("frame", "application", "filler"):
            return node.role, node.name
    return None


def client_area(app):
    """The client area: the object that holds the edit boxes."""
    everything = nodes(app)
    for i, node in enumerate(everything):
        if node.role == "text":
            parent_depth = node.depth - 1
            for candidate in reversed(everything[:i]):
                if candidate.depth == parent_depth:
                    return candidate
    raise AssertionError("no client area with edit boxes")


def relations(node):
    """The object's relations, as (relation name, target role, target name)."""
    result = []
    for relation in node.accessible.get_relation_set():
        kind = relation.get_relation_type().value_nick
        for i in range(relation.get_n_targets()):
            target = relation.get_target(i)
            result.append((kind, role_name(target), target.get_name()))
    return result
