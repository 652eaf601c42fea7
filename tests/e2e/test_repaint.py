# SPDX-License-Identifier: MIT
"""What stays on the screen, and what a repaint brings back or takes away."""

import pytest

from desktop import wait_for
from picture import around, corners

SIDES = ("45", "60", "75")


def drawn(triangle, sides=SIDES):
    _, _, width, height = triangle.client()
    return corners(*map(int, sides), width, height)


def test_a_rejected_triple_leaves_the_old_drawing_until_a_repaint(triangle, desktop):
    triangle.compute(*SIDES, "Scalene")
    first = drawn(triangle)
    triangle.wait_triangle(first)

    # Entering the boxes repaints the window (and empties the verdict): the
    # triangle stays, since it is still the one shown.
    triangle.fill("0", "4", "5")
    triangle.wait_verdict("")
    triangle.wait_triangle(first)

    triangle.click("push button", "Compute")
    triangle.wait_verdict("A out of Range")
    # Once the new verdict is on the screen, every paint that Compute asked
    # for is done; the old drawing must have outlived them.
    triangle.wait_label_painted(triangle.verdict_node())
    triangle.wait_triangle(first)

    # Entering box B repaints the whole window, now without a triangle.
    triangle.click("text", "B")
    triangle.wait_focus("text", "B")
    image = triangle.shot()
    triangle.wait_plain(around(first, image))
    assert triangle.verdict() == "A out of Range"


def test_clear_empties_everything_and_copy_then_gives_an_empty_text(triangle, desktop):
    empty_width = triangle.verdict_node().extents[2]
    triangle.compute(*SIDES, "Scalene")
    first = drawn(triangle)
    triangle.wait_triangle(first)
    # The verdict label grows to the right with its text.
    assert triangle.verdict_node().extents[2] > 4 * empty_width

    triangle.click("push button", "Clear")
    triangle.wait_verdict("")
    assert triangle.verdict_node().extents[2] == empty_width
    for letter in "ABC":
        triangle.wait_box(letter, "")
    triangle.wait_plain(around(first, triangle.shot()))

    triangle.set_clipboard("someone else's")
    desktop.key("ctrl+r")
    triangle.wait_clipboard("")

    # No later repaint brings the triangle back.
    triangle.click("text", "B")
    triangle.wait_focus("text", "B")
    triangle.wait_plain(around(first, triangle.shot()))


def test_a_second_triangle_is_drawn_over_the_first_until_a_repaint(triangle):
    triangle.compute(*SIDES, "Scalene")
    first = drawn(triangle)
    triangle.wait_triangle(first)
    triangle.compute("99", "99", "99", "Equilateral and Isosceles")
    second = drawn(triangle, ("99", "99", "99"))
    # The first triangle's left edge, above the second one's white inside.
    (left_x, _), _, (_, apex_y) = first
    edge = (left_x, (apex_y + first[0][1]) // 2 - 10)

    def both_show():
        image = triangle.shot()
        return image[edge] == (0, 0, 0) and image[second[2]] == (0, 0, 0)

    wait_for(both_show, what="both outlines")

    triangle.click("text", "B")
    triangle.wait_focus("text", "B")
    triangle.wait_triangle(second)


def cover(triangle, desktop):
    x, y, width, height = desktop.outer_geometry(triangle.window)
    blanket = desktop.spawn_window(
        ["xmessage", "-geometry", f"{width + 40}x{height + 40}+{x - 20}+{y - 20}", "covering"])
    wait_for(lambda: not triangle.triangle_shown(drawn(triangle)), what="the cover")
    desktop.close_spawned(blanket)


def minimise(triangle, desktop):
    desktop.xdotool("windowminimize", triangle.window)
    wait_for(lambda: "Iconic" in desktop.xprop(triangle.window, "WM_STATE"),
             what="the window to be minimised")
    desktop.xdotool("windowactivate", triangle.window)
    wait_for(lambda: "Normal" in desktop.xprop(triangle.window, "WM_STATE"),
             what="the window to be restored")


def resizer(width, height):
    def resize(triangle, desktop):
        desktop.resize(triangle.window, width, height)
    resize.__name__ = f"resize_to_{width}x{height}"
    return resize


COVERING = "another X11 program's window covers it"


@pytest.mark.parametrize("action", [
    pytest.param(cover, marks=pytest.mark.x11_only(COVERING)),
    pytest.param(minimise, marks=pytest.mark.x11_only("sway has no minimised windows")),
    resizer(520, 320), resizer(390, 202),
], ids=lambda action: action.__name__)
def test_the_last_triangle_is_drawn_again_at_the_bottom_centre(triangle, desktop, action):
    triangle.compute(*SIDES, "Scalene")
    before = drawn(triangle)
    triangle.wait_triangle(before)

    action(triangle, desktop)

    after = drawn(triangle)
    triangle.wait_triangle(after)
    old, new = around(before, triangle.shot()), around(after, triangle.shot())
    if old[3] <= new[1] or old[2] <= new[0]:  # apart: the old place is empty again
        triangle.wait_plain(old)
    assert triangle.verdict() == "Scalene"


# Entering box A or C empties the verdict, entering B keeps it; each repaints
# the window, which draws the shown triangle again. Copy takes what the label
# shows.
@pytest.mark.parametrize("box, verdict", [("A", ""), ("B", "Scalene"), ("C", "")])
def test_entering_a_box_after_an_accepted_triple(triangle, desktop, box, verdict):
    triangle.compute(*SIDES, "Scalene")
    first = drawn(triangle)
    triangle.click("text", box)
    triangle.wait_focus("text", box)
    triangle.wait_verdict(verdict)
    triangle.wait_triangle(first)
    triangle.set_clipboard("someone else's")
    desktop.key("ctrl+r")
    triangle.wait_clipboard(verdict)


@pytest.mark.x11_only(COVERING)
def test_uncovering_part_of_the_window_repaints_only_that_part(triangle, desktop):
    triangle.compute(*SIDES, "Scalene")
    first = drawn(triangle)
    (left, base), (right, _), _ = first
    triangle.fill("0", "4", "5")
    triangle.click("push button", "Compute")
    triangle.wait_verdict("A out of Range")
    triangle.wait_label_painted(triangle.verdict_node())
    triangle.wait_triangle(first)

    # Another window over the left part of the triangle, then gone again.
    cx, cy, _, height = triangle.client()
    split = left + (right - left) // 2
    blanket = desktop.spawn_window(
        ["xmessage", "-geometry", f"{split}x{height}+{cx}+{cy}", "covering"])
    wait_for(lambda: not triangle.triangle_shown(first), what="the cover")
    desktop.close_spawned(blanket)

    # The uncovered part is repainted without the old drawing; the rest of it,
    # never covered, is still on the screen.
    covered = (max(0, left - 6), base - 70, split - 2, base + 1)
    triangle.wait_plain(covered)
    image = triangle.shot()
    assert any(max(image[x, y]) < 100
               for y in range(base - 3, base + 1) for x in range(right - 6, right + 1))
