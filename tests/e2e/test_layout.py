# SPDX-License-Identifier: MIT
"""The window at other sizes, densities and window manager requests."""

import pytest

from conftest import DESIGN, DESIGN_OUTER, Window
from desktop import SCREEN, Desktop, Program, stop_process, wait_for
from picture import corners, triangle_problems

# The window's inside at the designed size: under openbox the outer frame has
# it, on sway the window itself.
NORMAL = {"x11": (416, 202), "wayland": (418, 227)}


def scroll_bars(triangle):
    """The scroll bars on show: 'horizontal', 'vertical'."""
    bars = set()
    for node in triangle.app_nodes():
        if node.role == "scroll bar" and node.has("showing"):
            _, _, width, height = node.extents
            bars.add("horizontal" if width > height else "vertical")
    return bars


def resize(triangle, desktop, width, height):
    desktop.resize(triangle.window, width, height)


# The client area is the window's inside less the menu bar (19 pixels here, in
# the desktop's menu font); its right and bottom edges must reach the controls'
# extent, 363 x 120.
@pytest.mark.parametrize("width, height, bars", [
    (362, 202, {"horizontal"}),
    (363, 202, set()),
    (416, 138, {"vertical"}),
    (416, 139, set()),
    (300, 120, {"horizontal", "vertical"}),
], ids=["narrow", "just-wide-enough", "low", "just-high-enough", "small"])
def test_scroll_bars_come_when_the_controls_do_not_fit_and_go_again(
        triangle, desktop, width, height, bars):
    menu_height = triangle.node("menu bar").extents[3]
    assert menu_height == 19, "the table's sizes assume a menu bar of 19 pixels"
    resize(triangle, desktop, width, height)
    wait_for(lambda: scroll_bars(triangle) == bars,
             what=f"scroll bars {bars} (there are {scroll_bars(triangle)})")
    resize(triangle, desktop, *NORMAL[desktop.kind])
    wait_for(lambda: not scroll_bars(triangle), what="the scroll bars to go")


X_RESOURCES = "the screen's density comes from the X resource Xft.dpi"


@pytest.fixture
def dense_screen(desktop):
    """The desktop says 120 pixels per inch to programs that start from now on."""
    saved = desktop.run(["xrdb", "-query"]).stdout
    desktop.run(["xrdb", "-merge"], input="Xft.dpi: 120\n")
    yield
    if saved.strip():
        desktop.run(["xrdb", "-load"], input=saved)
    else:
        desktop.run(["xrdb", "-remove"])


@pytest.mark.x11_only(X_RESOURCES)
def test_at_120_dpi_the_outer_frame_stays_and_the_controls_grow(desktop, dense_screen):
    window = Window(desktop)
    try:
        window.dpi = 120
        assert desktop.outer_geometry(window.window) == DESIGN_OUTER
        client = window.client()
        for (role, name), design in DESIGN.items():
            node = window.node(role, name)
            expected = [client[0] + window.scaled(design[0]), client[1] + window.scaled(design[1])]
            expected += [window.scaled(v) for v in design[2:]]
            got = list(node.extents[:len(expected)])
            assert all(abs(g - e) <= 1 for g, e in zip(got, expected)), (role, name, got, expected)
        # The text is larger too: the labels take the height of their font.
        assert window.node("label", "A").extents[3] >= 18
        # Typing still goes into box A first.
        desktop.type("7")
        window.wait_box("A", "7")
    finally:
        window.close()


@pytest.mark.parametrize("rule, check", [
    ("<maximized>yes</maximized>", "maximised"),
    ("<iconic>yes</iconic>", "minimised"),
])
def test_a_start_state_from_the_window_managers_rules_is_honoured(rule, check):
    """openbox asks for the state by its rules for the window class Triangle."""
    own = Desktop(f'<application class="Triangle">{rule}</application>')
    program = None
    try:
        own.set_clipboard("someone else's")
        program = Program(own)
        window = program.window

        def state():
            return own.xprop(window, "_NET_WM_STATE", "WM_STATE")

        if check == "maximised":
            wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in state()
                     and "_NET_WM_STATE_MAXIMIZED_HORZ" in state()
                     and own.outer_geometry(window) == (0, 0, *SCREEN),
                     what="the window to be maximised on the whole screen")
        else:
            wait_for(lambda: "Iconic" in state() and "_NET_WM_STATE_HIDDEN" in state(),
                     what="the window to be minimised")
            own.xdotool("windowactivate", window)
            # openbox animates the restore: poll for the end of it.
            wait_for(lambda: "Normal" in state() and own.outer_geometry(window) == DESIGN_OUTER,
                     what="the window to be restored at its designed place")
        program.wait_active()

        # The first activation put the focus into box A: the sides typed from
        # now on are computed and copied.
        own.type("3")
        own.key("Tab")
        own.type("4")
        own.key("Tab")
        own.type("5")
        own.key("Tab", "Return", "ctrl+r")
        wait_for(lambda: own.clipboard() == "Scalene", what="the verdict on the clipboard")

        # Still in the state asked for, and the triangle at the bottom centre of
        # the window's inside, the client area's bottom.
        x, y, width, height = own.geometry(window)
        if check == "maximised":
            assert "_NET_WM_STATE_MAXIMIZED_VERT" in state()
            assert own.outer_geometry(window) == (0, 0, *SCREEN)
        image = own.screenshot(x, y, width, height)
        triangle = corners(3, 4, 5, width, height)
        assert not triangle_problems(image, triangle, image[2, height - 10])
    finally:
        if program:
            stop_process(program.process)
        own.stop()


def shows_whole(triangle, role, name):
    cx, cy, cw, ch = triangle.client()
    x, y, w, h = triangle.node(role, name).extents
    return cx <= x and cy <= y and x + w <= cx + cw and y + h <= cy + ch


TAB_ORDER = [("text", "B"), ("text", "C"), ("push button", "Compute"),
             ("push button", "Clear"), ("text", "A")]


def tab_through_and_see_each_control_whole(window, desktop):
    for role, name in TAB_ORDER:
        desktop.key("Tab")
        window.wait_focus(role, name)
        wait_for(lambda: shows_whole(window, role, name),
                 what=f"{role} {name!r} scrolled into view")
    desktop.key("shift+Tab")
    window.wait_focus("push button", "Clear")
    wait_for(lambda: shows_whole(window, "push button", "Clear"), what="Clear scrolled into view")
    desktop.key("Left")
    window.wait_focus("push button", "Compute")
    wait_for(lambda: shows_whole(window, "push button", "Compute"),
             what="Compute scrolled into view")


@pytest.mark.x11_only(X_RESOURCES)
def test_at_120_dpi_the_keyboard_scrolls_clear_into_view_and_a_click_does_not(
        desktop, dense_screen):
    window = Window(desktop)
    try:
        # Clear is cut off at the designed size: the client area scrolls.
        assert scroll_bars(window) == {"horizontal"}
        assert not shows_whole(window, "push button", "Clear")
        cx, _, cw, _ = window.client()
        x, y, _, h = window.node("push button", "Clear").extents
        before = window.node("push button", "Clear").extents
        desktop.click(x + 5, y + h // 2)
        window.wait_focus("push button", "Clear")
        assert window.node("push button", "Clear").extents == before
        desktop.key("Tab")
        window.wait_focus("text", "A")
        tab_through_and_see_each_control_whole(window, desktop)
    finally:
        window.close()


def test_in_a_small_window_tab_scrolls_each_control_into_view(triangle, desktop):
    resize(triangle, desktop, 160, 80)
    wait_for(lambda: scroll_bars(triangle) == {"horizontal", "vertical"}, what="both bars")
    tab_through_and_see_each_control_whole(triangle, desktop)
    resize(triangle, desktop, *NORMAL[desktop.kind])
