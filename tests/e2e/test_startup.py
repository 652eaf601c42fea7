"""The window as it opens: place, size, title, class, controls, first focus."""

import re

from conftest import DESIGN, DESIGN_OUTER
from desktop import ROOT


def designed_title():
    """The title that the window description gives, with any build tag."""
    description = (ROOT / "ui" / "TFORMTRIANGLE.form.in").read_text()
    caption = re.search(r'^    Caption: "(.*)"$', description, re.M).group(1)
    return "^" + re.escape(caption).replace(re.escape("@TRIANGLE_BUILD_TAG@"), r"\S+") + "$"


def test_outer_frame_opens_at_the_designed_place_and_size(triangle, desktop):
    assert desktop.outer_geometry(triangle.window) == DESIGN_OUTER


def test_title_and_window_class(triangle, desktop):
    title = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"',
                      desktop.xprop(triangle.window, "_NET_WM_NAME")).group(1)
    assert re.match(designed_title(), title), title
    wm_class = re.search(r'WM_CLASS\(STRING\) = "(.*)", "(.*)"',
                         desktop.xprop(triangle.window, "WM_CLASS")).groups()
    assert wm_class[1] == "Triangle"


def test_client_area_lies_below_the_menu_bar_and_holds_the_controls(triangle, desktop):
    x, y, width, height = desktop.geometry(triangle.window)
    menu = triangle.node("menu bar")
    assert menu.extents[:3] == (x, y, width)
    client = triangle.client()
    assert client == (x, y + menu.extents[3], width, height - menu.extents[3])

    for (role, name), design in DESIGN.items():
        node = triangle.node(role, name)
        assert node.extents[:2] == (client[0] + design[0], client[1] + design[1]), (role, name)
        if len(design) > 2:  # the boxes' height follows the font
            assert node.extents[2] == design[2], (role, name)
        if len(design) > 3:
            assert node.extents[3] == design[3], (role, name)
    assert triangle.verdict() == ""


def test_typing_goes_into_box_a_at_once(triangle, desktop):
    assert triangle.focused() == ("text", "A")
    desktop.type("42")
    triangle.wait_box("A", "42")
    assert triangle.box_text("B") == "" and triangle.box_text("C") == ""
