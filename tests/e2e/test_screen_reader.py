# SPDX-License-Identifier: MIT
"""A blind user's run of the task with Orca, keyboard only: what is spoken at each step.

The desktop here is one of its own: a screen reader changes how key events reach
the program, which the other tests must not see.
"""

import time

import pytest
from desktop import Program
from screen_reader import ReaderDesktop, words


@pytest.fixture(scope="module")
def reader_desktop():
    session = ReaderDesktop()
    yield session
    session.stop()


def names(control):
    """A text that starts with the control's name: what Orca says when it gets the focus."""
    expected = words(control)
    return lambda text: words(text)[:len(expected)] == expected, f"the name {control!r} first"


def says(phrase):
    expected = words(phrase)

    def matches(text):
        spoken = words(text)
        return any(spoken[i:i + len(expected)] == expected for i in range(len(spoken)))

    return matches, f"{phrase!r}"


def reads(line):
    """A line of the window as flat review reads it, whole."""
    expected = words(line)
    return (lambda text: words(text) == expected), f"the line {line!r}"


def echoes(character):
    return (lambda text: words(text) == [character]), f"the typed {character!r}"


class Run:
    """The program started under the screen reader, and how long each step took to be heard."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.reader = desktop.reader
        self.heard = []  # (step, text, seconds from the key to the text)
        self.started = time.time()
        mark = self.reader.mark()
        self.program = Program(desktop)
        self.program.wait_active()
        self.expect("start-up", mark, self.started, *names("A"))

    def expect(self, step, mark, at, matches, what):
        spoken_at, text = self.reader.wait_said(matches, mark, what=f"{what} after {step}")
        self.heard.append((step, text, spoken_at - at))
        return text

    def step(self, step, act, expectation):
        mark = self.reader.mark()
        at = time.time()
        act()
        return self.expect(step, mark, at, *expectation)

    def key(self, step, key, expectation):
        return self.step(step, lambda: self.desktop.key(key), expectation)

    def type(self, character, expectation=None):
        return self.step(f"typing {character}", lambda: self.desktop.type(character),
                         expectation or echoes(character))

    def fill(self, a, b, c):
        self.type(a)
        self.key("Tab to B", "Tab", names("B"))
        self.type(b)
        self.key("Tab to C", "Tab", names("C"))
        self.type(c)
        self.key("Tab to Compute", "Tab", names("Compute"))

    def report(self):
        for step, text, seconds in self.heard:
            print(f"{seconds:6.3f} s  {step}: {text!r}")

    def close(self):
        self.program.stop()


@pytest.fixture
def run(reader_desktop):
    started = Run(reader_desktop)
    yield started
    started.report()
    started.close()


def test_the_task_is_spoken_control_by_control_and_verdict_by_verdict(run):
    # Every control once round, the first visit of each included.
    for control in ("B", "C", "Compute", "Clear", "A"):
        run.key(f"Tab to {control}", "Tab", names(control))

    run.fill("3", "4", "5")
    run.key("Compute (Space)", "space", says("Scalene"))
    # Reviewing the window line by line: each label with its box and what is
    # beside them, one line a row.
    run.key("review this line", "KP_Up", reads("A 3 Compute Clear"))
    run.key("review the next line", "KP_Page_Up", reads("B 4 Scalene"))
    run.key("review the next line", "KP_Page_Up", reads("C 5"))

    run.key("Tab to Clear", "Tab", names("Clear"))
    run.key("Clear (Space)", "space", says("space"))
    # Boxes and verdict empty: an empty box is read by its name.
    run.key("review this line", "KP_Up", reads("A A Compute Clear"))
    run.key("review the next line", "KP_Page_Up", reads("B B"))
    run.key("Tab to A", "Tab", names("A"))

    run.fill("x", "4", "5")
    run.key("Compute (Return)", "Return", says("A not an integer"))


def test_copy_result_is_spoken_with_its_shortcut(run, reader_desktop):
    mark = run.reader.mark()
    at = time.time()
    reader_desktop.slow_chord("alt", "e")
    run.expect("Alt+E", mark, at, *names("Copy Result"))
    # With the name, or after a pause as a text of its own.
    run.expect("Alt+E", mark, at, *says("Ctrl+R"))
