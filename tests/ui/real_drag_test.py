#!/usr/bin/python3
"""A real mouse drag inside the window's text box.

Offscreen tests can send drop events, but a drag that starts in the box runs
the platform's own drag loop, which only a real X server drives. Here the
real window runs under Xvfb; xdotool moves the pointer through the X test
extension as a hand would, and the text is read back as a screen reader
reads it, over AT-SPI.

Usage: real_drag_test.py TEXTCRYPT   (under with_screen_reader_bus.sh)
"""
import os
import subprocess
import sys
import time

import pyatspi


def find(node, role, name, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), role, name, depth + 1)
            if found:
                return found
    except Exception:  # a node that went away while we looked
        pass
    return None


def xdotool(*args):
    subprocess.run(['xdotool', *map(str, args)], check=True)


def wait_for_box(process):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(200):
        if process.poll() is not None:
            sys.exit(f'the window ended at start (status {process.returncode}, '
                     f'DISPLAY={os.environ.get("DISPLAY")})')
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name and 'textcrypt' in app.name.lower():
                box = find(app, 'text', '文本')
                if box is not None:
                    return box
        time.sleep(0.1)
    sys.exit('the window did not show its text box')


class Hand:
    """The pointer and keys, as a person uses them."""

    def __init__(self, box):
        self.text = box.queryText()

    def at(self, offset, middle=True):
        x, y, width, height = self.text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        return (x + max(1, width // 2) if middle else x + 1), y + height // 2

    def double_click(self, offset):
        xdotool('mousemove', *self.at(offset))
        xdotool('click', '--repeat', 2, '--delay', 80, 1)
        time.sleep(0.4)

    def drag(self, start, end, ctrl=False):
        (ax, ay), (bx, by) = start, end
        xdotool('mousemove', ax, ay)
        time.sleep(0.2)
        if ctrl:
            xdotool('keydown', 'ctrl')
        xdotool('mousedown', 1)
        time.sleep(0.2)
        for i in range(1, 11):  # past the drag distance, then on to the drop
            xdotool('mousemove', ax + (bx - ax) * i // 10, ay + (by - ay) * i // 10)
            time.sleep(0.05)
        time.sleep(0.3)
        xdotool('mouseup', 1)
        if ctrl:
            xdotool('keyup', 'ctrl')
        time.sleep(0.5)

    def key(self, keys):
        xdotool('key', keys)
        time.sleep(0.4)

    def contents(self):
        return self.text.getText(0, -1)


def main():
    process = subprocess.Popen([sys.argv[1]])
    failures = []
    try:
        box = wait_for_box(process)
        hand = Hand(box)
        start = '甲乙丙 AAA BBB CCC'
        box.queryEditableText().setTextContents(start)
        time.sleep(0.3)

        def check(what, read, want):
            # A loaded machine may take a while to answer: wait for it.
            got = read()
            for _ in range(50):
                if got == want:
                    break
                time.sleep(0.1)
                got = read()
            print(f"{'ok  ' if got == want else 'FAIL'} {what}: {got!r}"
                  + ('' if got == want else f' (wanted {want!r})'), flush=True)
            if got != want:
                failures.append(what)

        selection = lambda: hand.text.getSelection(0)[:2] if hand.text.getNSelections() else None
        hand.double_click(4)
        check('a double click selects the word', selection, (4, 7))
        hand.drag(hand.at(5), hand.at(12, middle=False))
        check('the word moves where it is dropped', hand.contents, '甲乙丙  BBB AAACCC')
        hand.key('ctrl+z')
        check('one undo takes the whole move back', hand.contents, start)
        hand.double_click(4)
        check('a double click selects the word again', selection, (4, 7))
        hand.drag(hand.at(5), hand.at(0, middle=False), ctrl=True)
        check('with Ctrl the word is copied', hand.contents, 'AAA' + start)
    finally:
        process.terminate()
        process.wait(timeout=10)
    if failures:
        sys.exit(f'{len(failures)} of the drag checks failed')


if __name__ == '__main__':
    main()
