# SPDX-License-Identifier: MIT
"""What a screen reader finds: every control by its name, the labels as text, the
boxes tied to their labels, each new verdict announced."""

import pytest

import atspi
from conftest import DESIGN, VERDICT_AT
from desktop import wait_for

NAMED = [
    ("text", "A"), ("text", "B"), ("text", "C"),
    ("push button", "Compute"), ("push button", "Clear"),
    ("menu item", "Edit"), ("menu item", "Copy Result"),
    ("label", "A"), ("label", "B"), ("label", "C"),
]


def test_every_control_answers_to_its_name(triangle):
    for role, name in NAMED:
        triangle.node(role, name)  # exactly one each


def test_labels_are_static_text_at_their_place_that_takes_no_focus(triangle):
    x, y, _, _ = triangle.client()
    for letter in "ABC":
        label = triangle.node("label", letter)
        assert label.text == letter
        assert label.extents[:2] == (x + DESIGN["label", letter][0], y + DESIGN["label", letter][1])
        assert label.extents[2] > 0 and label.extents[3] > 0
        assert not label.has("focusable") and label.has("showing")
        assert atspi.relations(label) == [("label-for", "text", letter)]
        # Asked what lies at a point of the label, the client area names it.
        inside = label.centre
        hit = atspi.client_area(triangle.app).accessible.get_accessible_at_point(
            *inside, atspi._atspi().CoordType.SCREEN)
        assert hit is not None and (atspi.role_name(hit), hit.get_name()) == ("label", letter)
    verdict = triangle.verdict_node()
    assert verdict.extents[:2] == (x + VERDICT_AT[0], y + VERDICT_AT[1])
    assert verdict.name == "" and verdict.text == ""


def test_a_new_verdict_is_announced_by_a_name_change(triangle):
    Atspi = atspi._atspi()
    from gi.repository import GLib

    names = []

    def on_event(event):
        if atspi.role_name(event.source) == "label":
            names.append(event.source.get_name())

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:property-change:accessible-name")
    try:
        triangle.compute("3", "4", "5", "Scalene")

        def announced():
            while GLib.MainContext.default().iteration(False):
                pass
            return "Scalene" in names

        wait_for(announced, what=f"a name change to 'Scalene' (heard {names})")
        assert triangle.verdict_node().name == "Scalene"
    finally:
        listener.deregister("object:property-change:accessible-name")


def test_boxes_are_labelled_by_their_labels(triangle):
    for letter in "ABC":
        assert atspi.relations(triangle.node("text", letter)) == [("labelled-by", "label", letter)]


def test_each_new_verdict_shows_a_notification_and_an_emptied_one_none(triangle):
    Atspi = atspi._atspi()
    from gi.repository import GLib

    seen = []

    def on_event(event):
        seen.append((atspi.role_name(event.source), event.source.get_name(), event.detail1))

    def shown():
        while GLib.MainContext.default().iteration(False):
            pass
        return [name for role, name, shows in seen if role == "notification" and shows == 1]

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    try:
        triangle.compute("3", "4", "5", "Scalene")
        wait_for(lambda: shown() == ["Scalene"], what=f"a notification 'Scalene' (saw {seen})")
        # The same verdict again is announced again.
        triangle.click("push button", "Compute")
        wait_for(lambda: shown() == ["Scalene", "Scalene"],
                 what=f"a second notification 'Scalene' (saw {seen})")
        triangle.compute("x", "4", "5", "A not an integer")
        wait_for(lambda: shown()[-1:] == ["A not an integer"],
                 what=f"a notification 'A not an integer' (saw {seen})")
        # Entering box A empties the verdict: nothing new is announced, and
        # the notification takes no room on the screen.
        before = len(shown())
        triangle.click("text", "A")
        triangle.wait_verdict("")
        triangle.click("push button", "Clear")
        triangle.wait_box("A", "")
        assert len(shown()) == before
        notifications = [n for n in triangle.app_nodes() if n.role == "notification"]
        assert len(notifications) == 1
        extents = notifications[0].extents
        assert extents is None or extents[2:] == (0, 0), extents
    finally:
        listener.deregister("object:state-changed:showing")


@pytest.mark.x11_only("a Wayland window is not told where it stands on the screen, so the "
                     "characters' screen positions cannot be held against a screenshot")
def test_a_box_tells_its_characters_where_it_draws_them(triangle):
    """Where the glyphs' ink lies in a screenshot, against the character extents."""
    Atspi = atspi._atspi()
    triangle.fill("3", "1234567890123", "5")  # B scrolls: its first characters go out of view
    for letter in "AB":
        box = triangle.node("text", letter)
        x, y, width, height = box.extents
        image = triangle.desktop.screenshot(x, y, width, height)
        # Inside the box's frame, the caret aside (the focus is in C).
        ink = [(x + i, y + j) for j in range(2, height - 2) for i in range(2, width - 2)
               if max(image[i, j]) < 100]
        last = Atspi.Text.get_character_count(box.accessible) - 1
        rect = Atspi.Text.get_character_extents(box.accessible, last, Atspi.CoordType.SCREEN)
        right = max(px for px, _ in ink)
        top, bottom = min(py for _, py in ink), max(py for _, py in ink)
        # The last character ends where the ink ends, and the line holds the ink.
        assert rect.x <= right < rect.x + rect.width, (letter, rect.x, rect.width, right)
        assert rect.y <= top and bottom < rect.y + rect.height, (letter, rect.y, rect.height, top, bottom)


def test_copy_result_tells_its_shortcut_as_screen_readers_read_it(triangle):
    Atspi = atspi._atspi()
    item = triangle.node("menu item", "Copy Result").accessible
    bindings = [Atspi.Action.get_key_binding(item, i) for i in range(Atspi.Action.get_n_actions(item))]
    # Access key; the access keys from the menu bar; the shortcut.
    assert bindings == ["R;Alt+E:R;Ctrl+R"]
