# SPDX-License-Identifier: MIT
"""Compute by mouse: the verdict, the drawing, and copying the verdict."""

import contextlib
import subprocess
import time

import pytest

from conftest import DESKTOPS, Window
from desktop import BACKGROUND, stop_process, wait_for
from peers import SILENT_OWNER
from picture import corners

TRIANGLES = [
    # sides, verdict; the drawings: tiny, right-angled, left of the centre, flat, largest
    (("3", "4", "5"), "Scalene"),
    (("45", "60", "75"), "Scalene"),
    (("20", "30", "45"), "Scalene"),
    (("50", "50", "30"), "Isosceles"),
    (("1", "2", "3"), "Scalene"),
    (("99", "99", "99"), "Equilateral and Isosceles"),
    # the apex's column a tie, which rounds to even: 0.5 to 0, 2.5 to 2, -2.5 to -2
    (("1", "1", "1"), "Equilateral and Isosceles"),
    (("5", "5", "5"), "Equilateral and Isosceles"),
    (("3", "5", "7"), "Scalene"),
]
VERDICTS = dict(TRIANGLES)


@pytest.mark.parametrize("sides, verdict", TRIANGLES, ids=[",".join(s) for s, _ in TRIANGLES])
def test_compute_shows_the_verdict_and_draws_the_triangle_at_the_bottom_centre(
        triangle, sides, verdict):
    triangle.compute(*sides, verdict)
    _, _, width, height = triangle.client()
    triangle.wait_triangle(corners(*map(int, sides), width, height))


def test_a_rejected_triple_draws_nothing(triangle):
    triangle.compute("3", "4", "8", "Does not make a triangle")
    _, _, width, height = triangle.client()
    # Below the boxes, where an accepted triple would have been drawn.
    triangle.wait_plain((width // 2 - 100, 124, width // 2 + 100, height))


def test_copy_result_by_shortcut_and_menu_and_not_by_other_keys(triangle, desktop):
    # Right after start the label is empty, and so is what it copies.
    triangle.set_clipboard("before")
    desktop.key("ctrl+r")
    triangle.wait_clipboard("")

    triangle.compute("3", "4", "5", "Scalene")
    assert triangle.focused() == ("push button", "Compute")
    desktop.key("ctrl+r")
    triangle.wait_clipboard("Scalene")

    # With the caret at the end of box B (entering B keeps the verdict), the
    # other modifiers neither copy nor type; the 9 typed after them shows when
    # they have been handled.
    triangle.set_clipboard("someone else's")
    triangle.click("text", "B")
    triangle.wait_focus("text", "B")
    desktop.key("End")
    desktop.key("ctrl+shift+r")
    desktop.key("ctrl+alt+r")
    desktop.type("9")
    triangle.wait_box("B", "49")
    assert desktop.clipboard() == "someone else's"
    assert triangle.verdict() == "Scalene"

    desktop.key("ctrl+r")
    triangle.wait_clipboard("Scalene")

    triangle.set_clipboard("someone else's")
    desktop.key("alt+e")
    triangle.wait_showing_menu_item("Copy Result")
    desktop.key("r")
    triangle.wait_clipboard("Scalene")


# Chosen in the open menu by a key, the item copies while the menu's popup still
# has the keyboard: some compositors take the focus away when it closes, and a
# clipboard offer counts only from the program with the focus.
@pytest.mark.parametrize("choose", ["Return", "r"], ids=["Return", "mnemonic"])
def test_copy_result_chosen_in_the_open_menu_by_keyboard_copies_the_verdict(
        triangle, desktop, choose):
    triangle.compute("3", "4", "5", "Scalene")
    for attempt in range(3):
        triangle.set_clipboard(f"someone else's {attempt}")
        desktop.key("alt+e")
        triangle.wait_showing_menu_item("Copy Result")
        desktop.key(choose)
        triangle.wait_clipboard("Scalene")
        wait_for(lambda: not triangle.node("menu item", "Copy Result").has("showing"),
                 what="the menu to close")


@contextlib.contextmanager
def owner_that_never_answers(desktop, selection="CLIPBOARD"):
    """tests/peers/silent_clipboard_owner holding the selection, from when it
    says it does to the end."""
    owner = subprocess.Popen([str(SILENT_OWNER), selection], env=desktop.env,
                             stdout=subprocess.PIPE)
    try:
        assert owner.stdout.readline() == b"owner\n"
        yield
    finally:
        stop_process(owner)
        owner.stdout.close()


def wait_answered(triangle, box_b, started, after, what):
    """Waits until box B holds box_b: the wait is Qt's, and the window answers
    again after it. Asked while it waits, the accessibility bus may give up on it."""
    def box_b_holds():
        try:
            return triangle.box_text("B") == box_b
        except Exception:  # the bus's own timeout, raised as a GLib error
            return False

    wait_for(box_b_holds, timeout=40, interval=0.1, what=what)
    print(f"the window answered {time.monotonic() - started:.1f} s after the {after}")


@pytest.mark.x11_only("the owner that never answers is an X11 selection owner")
def test_a_paste_from_an_owner_that_never_answers_pastes_nothing_and_the_window_recovers(
        triangle, desktop):
    """Qt waits for such an owner, 5 s for each format it asks; see the README."""
    triangle.compute("3", "4", "5", "Scalene")
    with owner_that_never_answers(desktop):
        triangle.click("text", "B")
        triangle.wait_focus("text", "B")
        desktop.key("ctrl+a")
        started = time.monotonic()
        desktop.key("ctrl+v")
        desktop.type("7")
        wait_answered(triangle, "7", started, "paste",
                      what="box B to hold only what was typed after the paste")
        assert triangle.verdict() == "Scalene"


@pytest.mark.parametrize("scale", [1, 2], ids=["scale-1", "scale-2"])
def test_on_wayland_the_drawing_shows_nothing_of_the_desktop_behind_the_window(desktop, scale):
    """Wayland's backing store clears what it repaints: a drawing put onto what
    the paint started with showed the desktop, or black, around the triangle.
    At output scale 2 the window keeps its layout and paints twice the pixels."""
    if desktop.kind != "wayland":
        pytest.skip("the X11 desktop here has no colour of its own to look for")
    desktop.swaymsg("output", "HEADLESS-1", "scale", scale)
    window = None
    try:
        window = Window(desktop)
        window.compute("45", "60", "75", "Scalene")
        window.compute("99", "99", "99", "Equilateral and Isosceles")
        shown = desktop.geometry(window.window)
        cx, cy, width, height = window.on_screen(window.client())
        apex_x, apex_y = corners(99, 99, 99, width, height)[2]
        # The apex's outline pixel, in the screenshot's own pixels.
        apex = ((cx - shown[0] + apex_x) * scale - 1, (cy - shown[1] + apex_y) * scale - 1)

        def drawn():
            image = desktop.screenshot(*shown)
            return image[apex] == (0, 0, 0) and image

        image = wait_for(drawn, what="the apex of the triangle 99, 99, 99")
        assert (image.width, image.height) == (shown[2] * scale, shown[3] * scale)
        behind = [(x, y) for y in range(image.height) for x in range(image.width)
                  if image[x, y] == BACKGROUND]
        assert not behind, f"{len(behind)} pixels of the desktop, first {behind[:3]}"
    finally:
        if window:
            window.close()
        desktop.swaymsg("output", "HEADLESS-1", "scale", 1)


def drawn_last(window, sides):
    """Waits until the last Compute's verdict and drawing are on the screen, over
    whatever the earlier ones left."""
    window.wait_label_painted(window.verdict_node())
    _, _, width, height = window.client()
    outline = [(x, y) for cx, cy in corners(*map(int, sides), width, height)
               for x, y in ((cx - 1, cy - 1), (cx, cy - 1), (cx - 1, cy), (cx, cy))]
    wait_for(lambda: all(window.shot()[p] == (0, 0, 0) for p in outline),
             what=f"the corners of the triangle {sides}")


# Sequences of sides computed one after another: each drawing over the last.
SEQUENCES = [
    [("45", "60", "75"), ("99", "99", "99")],
    [("99", "99", "99"), ("3", "5", "7"), ("50", "50", "30")],
]


# The rows above the bottom that the drawings reach, with a margin: the verdict
# (on X11, in the smaller client area) ends above them.
BOX_ABOVE = 92


@pytest.mark.parametrize("sequence", SEQUENCES, ids=lambda s: "-".join(",".join(t) for t in s))
def test_the_same_sequence_shows_the_same_pixels_on_x11_and_on_wayland(buses, sequence):
    """Around the drawings, from the client area's bottom centre, where they are
    drawn; pixel for pixel."""
    seen = {}
    for kind in DESKTOPS:
        session = DESKTOPS[kind](buses=buses)
        window = None
        try:
            window = Window(session)
            for sides in sequence:
                window.compute(*sides, VERDICTS[sides])
            drawn_last(window, sequence[-1])
            _, _, width, height = window.client()
            image = window.shot()
            mid, base = width // 2, height - 1
            seen[kind] = [image[mid + dx, base + dy]
                          for dy in range(-BOX_ABOVE, 1) for dx in range(-60, 106)]
        finally:
            if window:
                window.close()
            session.stop()
    differ = [(i % 166 - 60, i // 166 - BOX_ABOVE, a, b)
              for i, (a, b) in enumerate(zip(seen["x11"], seen["wayland"])) if a != b]
    assert not differ, (f"{len(differ)} pixels differ between X11 and Wayland, first "
                        f"(from the bottom centre, X11's, Wayland's) {differ[:4]}")


@pytest.mark.x11_only("the owner that never answers is an X11 client, and the freeze is Qt's X11 clipboard's")
@pytest.mark.parametrize("route", ["middle button", "context menu"])
def test_the_other_paste_routes_from_an_owner_that_never_answers_recover_too(
        triangle, desktop, route):
    """The middle button pastes the primary selection; the edit box's context menu asks the
    clipboard for its text to enable Paste. Qt waits for the owner as for Ctrl+V."""
    triangle.compute("3", "4", "5", "Scalene")
    with owner_that_never_answers(desktop,
                                  "PRIMARY" if route == "middle button" else "CLIPBOARD"):
        triangle.click("text", "B")
        triangle.wait_focus("text", "B")
        x, y = triangle.node("text", "B").centre
        started = time.monotonic()
        if route == "middle button":
            desktop.click(x, y, button=2)
        else:
            desktop.click(x, y, button=3)
            desktop.key("Escape")  # the menu, once it opens, closes again
        desktop.type("7")
        wait_answered(triangle, "47", started, route,
                      what="box B to hold what it held and what was typed after the paste")
        assert triangle.verdict() == "Scalene"
