# SPDX-License-Identifier: MIT
"""The window as it opens: place, size, title, class, controls, first focus."""

import re

import pytest

from conftest import DESIGN, DESIGN_OUTER
from desktop import ROOT, Program, designed_caption


def designed_title():
    """The title that the window description gives, with any build tag."""
    caption = designed_caption()
    return "^" + re.escape(caption).replace(re.escape("@TRIANGLE_BUILD_TAG@"), r"\S+") + "$"


@pytest.mark.x11_only("a Wayland program cannot place its window; the compositor does")
def test_outer_frame_opens_at_the_designed_place_and_size(triangle, desktop):
    assert desktop.outer_geometry(triangle.window) == DESIGN_OUTER


def test_on_wayland_the_window_itself_has_the_designed_size_inside_the_compositors_frame(
        triangle, desktop):
    """sway draws the frame, of a size the program cannot know: the window's own
    surface, menu bar and client area, is the designed size."""
    if desktop.kind != "wayland":
        pytest.skip("on X11 the outer frame has the designed size (the test above)")
    assert desktop.geometry(triangle.window)[2:] == DESIGN_OUTER[2:]


def window_title(desktop, window):
    if desktop.kind == "wayland":
        return desktop.title(window)
    return re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"',
                     desktop.xprop(window, "_NET_WM_NAME")).group(1)


def test_title_and_window_class(triangle, desktop):
    title = window_title(desktop, triangle.window)
    assert re.match(designed_title(), title), title
    if desktop.kind == "wayland":
        # The desktop entry's name, which the compositor matches the window by.
        assert desktop.app_id(triangle.window) == "org.triangleapp.Triangle"
        return
    wm_class = re.search(r'WM_CLASS\(STRING\) = "(.*)", "(.*)"',
                         desktop.xprop(triangle.window, "WM_CLASS")).groups()
    assert wm_class[1] == "Triangle"


def test_qt_options_on_the_command_line_change_nothing(desktop):
    """The program takes no options, Qt's own among them: the title, the size
    and the place stay as designed."""
    program = Program(desktop, args=["-qwindowtitle", "Another title",
                                     "-qwindowgeometry", "300x150+0+0", "-reverse"])
    try:
        program.wait_active()
        title = window_title(desktop, program.window)
        assert re.match(designed_title(), title), title
        if desktop.kind == "wayland":
            assert desktop.geometry(program.window)[2:] == DESIGN_OUTER[2:]
        else:
            assert desktop.outer_geometry(program.window) == DESIGN_OUTER
    finally:
        program.stop()


def test_client_area_lies_below_the_menu_bar_and_holds_the_controls(triangle, desktop):
    x, y, width, height = desktop.geometry(triangle.window)
    menu = triangle.node("menu bar")
    assert triangle.on_screen(menu.extents)[:3] == (x, y, width)
    assert triangle.on_screen(triangle.client()) == (
        x, y + menu.extents[3], width, height - menu.extents[3])
    client = triangle.client()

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
