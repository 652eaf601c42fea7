"""Compute by mouse: the verdict, the drawing, and copying the verdict."""

import subprocess
import time

import pytest

from desktop import ROOT, stop_process, wait_for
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


SILENT_OWNER = ROOT / "build" / "release" / "tests" / "peers" / "silent_clipboard_owner"


def test_a_paste_from_an_owner_that_never_answers_pastes_nothing_and_the_window_recovers(
        triangle, desktop):
    """Qt waits for such an owner, 5 s for each format it asks; see the README."""
    triangle.compute("3", "4", "5", "Scalene")
    owner = subprocess.Popen([str(SILENT_OWNER)], env=desktop.env, stdout=subprocess.PIPE)
    try:
        assert owner.stdout.readline() == b"owner\n"
        triangle.click("text", "B")
        triangle.wait_focus("text", "B")
        desktop.key("ctrl+a")
        started = time.monotonic()
        desktop.key("ctrl+v")
        desktop.type("7")
        # The wait is Qt's; the window answers again after it. Asked while it
        # waits, the accessibility bus may give up on it.
        def box_b_holds_7():
            try:
                return triangle.box_text("B") == "7"
            except Exception:  # the bus's own timeout, raised as a GLib error
                return False

        wait_for(box_b_holds_7, timeout=40, interval=0.1,
                 what="box B to hold only what was typed after the paste")
        print(f"the window answered {time.monotonic() - started:.1f} s after the paste")
        assert triangle.verdict() == "Scalene"
    finally:
        stop_process(owner)
        owner.stdout.close()
