# SPDX-License-Identifier: MIT
"""Orca while Compute is pressed again and again: every verdict spoken once.

On a screen reader's desktop of its own, apart from the walk through the task
(test_screen_reader.py), so that the reader starts fresh for it.
"""

import time

from test_screen_reader import Run, names, reader_desktop, reads, run, says  # noqa: F401 (fixtures)


# Compute pressed again and again, without a Clear: the same verdict again on the
# same sides, a verdict after the label was emptied by entering A or C, an error
# after a triangle and a triangle after an error. What changes before each
# Compute: nothing (Compute again on the sides as they are), all three sides
# (from A on), or C alone (Shift+Tab back to it).
VERDICTS = [
    (("A", "3", "4", "5"), "Scalene"),
    (None, "Scalene"),
    (None, "Scalene"),
    (("C", "4"), "Isosceles"),
    (("C", "0"), "C out of Range"),
    (None, "C out of Range"),
    (("C", "5"), "Scalene"),
    (("C", "x"), "C not an integer"),
    (("C", "9"), "Does not make a triangle"),
]
ROUNDS = 2
# How long a verdict has to be spoken a second time before the next key.
ECHO_WINDOW = 0.1


def change(run, sides):
    if sides[0] == "A":
        run.key("Tab to Clear", "Tab", names("Clear"))
        run.key("Tab to A", "Tab", names("A"))
        run.fill(*sides[1:])
    else:
        run.key("Shift+Tab to C", "shift+Tab", names("C"))
        run.type(sides[1])
        run.key("Tab to Compute", "Tab", names("Compute"))


class FocusUnheard(Exception):
    """Orca did not speak a focus change the walk waits for: the walk cannot go on."""


def walk(run):
    """Compute again and again as VERDICTS has it: the verdicts missed, and those
    spoken more than once."""
    navigate = run.key

    def key(step, key_, expectation):
        # A verdict unheard is the finding; a focus change unheard only stops the walk.
        try:
            return navigate(step, key_, expectation)
        except AssertionError as error:
            if "Compute," in step:
                raise
            raise FocusUnheard(str(error)) from None

    run.key = key
    for control in ("B", "C", "Compute"):
        run.key(f"Tab to {control}", "Tab", names(control))
    missed, repeated = [], []
    for round_ in range(1, ROUNDS + 1):
        for index, (sides, verdict) in enumerate(VERDICTS):
            if sides:
                change(run, sides)
            step = f"round {round_}: Compute, {verdict}"
            mark = run.reader.mark()
            try:
                run.key(step, "space", says(verdict))
            except AssertionError as error:
                missed.append(str(error))
                continue
            time.sleep(ECHO_WINDOW)
            spoken = [text for _, text in run.reader.said(mark) if says(verdict)[0](text)]
            if len(spoken) != 1:
                repeated.append((step, spoken))
            if index == 2:
                # Announced three times over: review still finds the label alone.
                run.key("review this line", "KP_Up", says("3 Compute Clear"))
                run.key("review the next line", "KP_Page_Up", reads("B 4 Scalene"))
        # Compute, and at once back to C, which empties the label before the
        # reader has come to the verdict: the verdict is still the one read.
        step = f"round {round_}: Compute and at once Shift+Tab to C"
        mark = run.reader.mark()
        at = time.time()
        run.desktop.key("space", "shift+Tab")
        try:
            run.expect(step, mark, at, *says(verdict))
            run.expect(step, mark, at, *names("C"))
        except AssertionError as error:
            missed.append(str(error))
        run.key("Tab to Compute", "Tab", names("Compute"))
    return missed, repeated


def test_every_compute_is_spoken_once_whatever_the_label_showed(run, reader_desktop):
    # Under load Orca 48 may not speak a focus change at all (Qt's key events reach
    # it late): the walk then starts again once, with the program started anew.
    try:
        missed, repeated = walk(run)
    except FocusUnheard as unheard:
        print(f"focus change unheard, the walk starts again: {unheard}")
        run.report()
        run.close()
        again = Run(reader_desktop)
        try:
            missed, repeated = walk(again)
        finally:
            again.report()
            again.close()
    assert not missed, missed
    assert not repeated, repeated
