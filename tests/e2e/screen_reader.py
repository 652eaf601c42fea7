# SPDX-License-Identifier: MIT
"""A screen reader on a desktop of its own, and what it says, as text.

Orca runs as a blind user would run it, with speech on. Its speech goes
through speech-dispatcher to a module that writes every text it is given to a
file, one line each, with the time it came (tests/e2e/speech_to_file); no sound
is made. Orca's own debug log is kept beside it for when a step goes wrong.
"""

import re
import time
from pathlib import Path

from desktop import Desktop, wait_for

SPEECH_TO_FILE = Path(__file__).resolve().parent / "speech_to_file"


class ScreenReader:
    def __init__(self, desktop):
        self.desktop = desktop
        self.spoken_path = desktop.dir / "spoken.txt"
        self.spoken_path.touch()
        self.debug_path = desktop.dir / "orca-debug.out"
        self._start_speech_dispatcher()
        self.orca = desktop._spawn(["orca", "--replace", "--debug-file", str(self.debug_path)])
        try:
            self.wait_said(lambda text: "screen reader on" in text.lower(), since=0,
                           timeout=60, what="Orca to start")
        except AssertionError:
            raise AssertionError(f"Orca did not start: {self.orca_log()}") from None

    def _start_speech_dispatcher(self):
        config = self.desktop.dir / "speech-dispatcher"
        (config / "modules").mkdir(parents=True)
        # The module the generic driver runs for every text: $DATA is the text,
        # in single quotes that the driver escapes.
        (config / "modules" / "to-file.conf").write_text(
            f'GenericExecuteSynth "{SPEECH_TO_FILE} {self.spoken_path} \\\'$DATA\\\'"\n'
            'AddVoice "en" "MALE1" "plain"\n'
            'DefaultVoice "plain"\n'
            'GenericLanguage "en" "en" "utf-8"\n')
        (config / "speechd.conf").write_text(
            'AddModule "to-file" "sd_generic" "to-file.conf"\n'
            'DefaultModule "to-file"\n'
            'DefaultLanguage "en"\n'
            # Nothing should play; if anything tries, it goes nowhere.
            'AudioOutputMethod "alsa"\n'
            'AudioALSADevice "null"\n'
            f'LogDir "{self.desktop.dir}"\n')
        # Single mode, no idle time-out: it serves Orca for the whole session
        # on the default socket in the desktop's runtime folder.
        self.speech = self.desktop._spawn(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", str(config)])

    def said(self, since=0):
        """Every text spoken from the mark `since` on, as (time, text)."""
        lines = self.spoken_path.read_text(errors="replace").splitlines()
        result = []
        for line in lines[since:]:
            stamp, _, text = line.partition(" ")
            result.append((float(stamp), text.strip()))
        return result

    def mark(self):
        """A mark for said() and wait_said(): what is spoken from now on."""
        return len(self.spoken_path.read_text(errors="replace").splitlines())

    def wait_said(self, matches, since, timeout=10, what="a text"):
        """Waits until a text spoken from the mark on matches; returns (time, text)."""
        def found():
            return next(((at, text) for at, text in self.said(since) if matches(text)), None)

        try:
            return wait_for(found, timeout, interval=0.02, what=what)
        except AssertionError:
            heard = [text for _, text in self.said(since)]
            raise AssertionError(f"Orca did not say {what}; it said {heard}") from None

    def orca_log(self):
        log = self.desktop.dir / "orca.log"
        return log.read_text(errors="replace")[-2000:] if log.exists() else ""


def words(text):
    """The words of a spoken text, without its punctuation, in lower case."""
    return re.findall(r"[\w+]+", text.lower())


class ReaderDesktop(Desktop):
    """A desktop with Orca running on it."""

    def __init__(self):
        super().__init__()
        try:
            self.reader = ScreenReader(self)
        except BaseException:
            self.stop()
            raise

    def slow_chord(self, modifier, key):
        """A chord as a person presses it: the modifier held a moment before and after.
        Keys sent at machine speed reach a program that a screen reader watches out of
        step with the menus (the menu opens and closes again)."""
        self.xdotool("keydown", modifier)
        time.sleep(0.2)
        self.xdotool("key", key)
        time.sleep(0.2)
        self.xdotool("keyup", modifier)
