"""What a screen reader finds: every control by its name, the labels as text."""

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
