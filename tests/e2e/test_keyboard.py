# SPDX-License-Identifier: MIT
"""The keyboard: tab order and its wrap, arrows on buttons, which keys click a button."""

import pytest

from picture import corners

TAB_ORDER = [("text", "A"), ("text", "B"), ("text", "C"),
             ("push button", "Compute"), ("push button", "Clear")]


def test_tab_walks_the_controls_in_order_and_wraps(triangle, desktop):
    triangle.wait_focus(*TAB_ORDER[0])
    for control in TAB_ORDER[1:] + TAB_ORDER[:1]:
        desktop.key("Tab")
        triangle.wait_focus(*control)


def test_shift_tab_walks_back_and_wraps_from_a_to_clear(triangle, desktop):
    triangle.wait_focus(*TAB_ORDER[0])
    for control in reversed(TAB_ORDER):
        desktop.key("shift+Tab")
        triangle.wait_focus(*control)


# On a button the arrow keys move through the tab order too.
@pytest.mark.parametrize("start, key, reaches", [
    (3, "Right", ("push button", "Clear")),
    (3, "Down", ("push button", "Clear")),
    (3, "Left", ("text", "C")),
    (3, "Up", ("text", "C")),
    (4, "Right", ("text", "A")),
    (4, "Down", ("text", "A")),
], ids=lambda v: v if isinstance(v, str) else None)
def test_arrow_keys_on_a_button_move_the_focus(triangle, desktop, start, key, reaches):
    for _ in range(start):
        desktop.key("Tab")
    triangle.wait_focus(*TAB_ORDER[start])
    desktop.key(key)
    triangle.wait_focus(*reaches)


# Only a focused button answers Enter or Space; no button answers Esc.
@pytest.mark.parametrize("focus, key, verdict", [
    (("push button", "Compute"), "Return", "Scalene"),
    (("push button", "Compute"), "space", "Scalene"),
    (("push button", "Compute"), "Escape", ""),
    (("text", "C"), "Return", ""),
    (("text", "C"), "Escape", ""),
], ids=lambda v: v if isinstance(v, str) and v else None)
def test_which_keys_click_a_button(triangle, desktop, focus, key, verdict):
    triangle.fill("3", "4", "5")
    if focus != ("text", "C"):
        desktop.key("Tab")
    triangle.wait_focus(*focus)
    desktop.key(key)
    # Keys are handled in order: once the Tab after this key has moved the
    # focus, the key has had whatever effect it has.
    desktop.key("Tab")
    triangle.wait_focus(*TAB_ORDER[(TAB_ORDER.index(focus) + 1) % len(TAB_ORDER)])
    assert triangle.verdict() == verdict
    assert triangle.box_text("C") == "5"
    _, _, width, height = triangle.client()
    if verdict:
        triangle.wait_triangle(corners(3, 4, 5, width, height))
    else:
        triangle.wait_plain((width // 2 - 10, height - 10, width // 2 + 10, height))
