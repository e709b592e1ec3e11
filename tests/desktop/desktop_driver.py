"""Drives a copy of the program through the accessibility bus, as a screen
reader user would: finds controls by role and accessible name, presses them,
waits for windows to come and go."""

import os
import shutil
import subprocess
import time

import pyatspi

TIMEOUT = 20.0


def wait_for(what, probe, timeout=TIMEOUT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def showing(node):
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


class Program:
    """A copy of the program in its own workspace folder, started in the desktop."""

    def __init__(self, program, workspace):
        os.makedirs(workspace, exist_ok=True)
        self.path = os.path.join(workspace, os.path.basename(program))
        shutil.copy2(program, self.path)
        self.name = os.path.basename(program)
        self.process = subprocess.Popen([self.path], cwd=workspace)
        self.app = wait_for("the program on the accessibility bus", self._find_app)

    def _find_app(self):
        if self.process.poll() is not None:
            raise AssertionError("the program ended with status %d" % self.process.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == self.name:
                return app
        return None

    def find(self, role, name):
        """The showing control of that role and accessible name, once there is one."""

        def probe():
            return pyatspi.findDescendant(
                self.app, lambda n: n.getRoleName() == role and n.name == name and showing(n))

        return wait_for("%s %r" % (role, name), probe)

    def press(self, role, name):
        """Clicks the control with the mouse, as a user does. (Its accessible
        action would wait for the reply until a modal window it opens closes.)"""
        node = self.find(role, name)
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, pyatspi.MOUSE_B1C)
        return node

    def wait_hidden(self, node):
        wait_for("%r to close" % node.name, lambda: not showing(node))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
