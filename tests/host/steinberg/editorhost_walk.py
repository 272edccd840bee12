#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tarnel's window in Steinberg's reference host, editorhost, as a person uses it.

Usage: editorhost_walk.py EDITORHOST BUNDLE SCREENSHOT_FOLDER [HOST_LOG]

A virtual X server of its own with openbox as its window manager; every click, drag and key goes
through the X server with xdotool. What the test sees is what a person sees: the X server's
windows (xwininfo), its picture of the screen (import) and the settings file the plug-in writes
in a fresh HOME. After every step the host's window, the editor drawn inside it and the stored
scale must agree (after the host's own frame, the scale that fits its window, while the stored
one stays the user's choice), and the editor's controls must answer clicks.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

EDITOR_W, EDITOR_H = 460, 330  # the editor's logical size

# Logical centres of the controls (the main panel's layout at scale 1).
HELP_BUTTON = (400 + 13, 28 + 13)
SIZE_BUTTON = (348 + 39, 96 + 12)
SIZE_BUTTON_BOTTOM = 96 + 24
ENABLED_SWITCH = (84, 266)
ENABLED_SWITCH_SIZE = (96, 38)
EMPTY_SPOT = (300, 190)  # between the description and the divider: nothing to press
GRIP = 18  # the editor's resize corner, in window pixels

MENU_PERCENTAGES = (75, 90, 100, 115, 125, 150, 175, 200)  # the UI-size menu, top down
MENU_ITEM_HEIGHT = 24  # logical, when the menu has room

ACCENT = bytes((0x8B, 0xD5, 0xCA))  # the palette's accent: the fill of the welcome's Continue

SCREEN = (1280, 1024)

TIMEOUT = 60.0  # seconds for any one state; generous for a busy 2-core machine


class WalkFailure(Exception):
    pass


STARTED = time.monotonic()


def say(text):
    print(f"{time.monotonic() - STARTED:6.1f} s  {text}", flush=True)


def wait_for(what, condition, timeout=TIMEOUT, interval=0.1):
    """Polls until condition() returns something true and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise WalkFailure("timed out waiting for " + what)
        time.sleep(interval)


class Screen:
    """One picture of the whole X screen as raw RGB."""

    def __init__(self, display, work):
        self.path = os.path.join(work, "screen.rgb")
        subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:" + self.path],
                       check=True)
        self.width, self.height = SCREEN
        with open(self.path, "rb") as f:
            self.data = f.read()

    def row(self, y, x0, x1):
        start = (y * self.width + x0) * 3
        return self.data[start:start + (x1 - x0) * 3]

    def pixel(self, x, y):
        return self.row(y, x, x + 1)

    def save(self, file):
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", file],
                       input=self.data, check=True)


def differing_pixels(a, b, rect, tolerance=0):
    """Pixels of rect whose colour differs by more than tolerance in some channel."""
    x, y, w, h = rect
    count = 0
    for row in range(max(0, y), min(a.height, y + h)):
        ra, rb = a.row(row, max(0, x), min(a.width, x + w)), b.row(row, max(0, x), min(a.width, x + w))
        if ra != rb:
            count += sum(1 for i in range(0, len(ra), 3)
                         if max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2])) > tolerance)
    return count


def drawn_extent(screen, rect):
    """Bounding box (x, y, w, h) of everything not black inside rect: the editor paints its own
    background everywhere, the framework's wrapper and the host paint black around it."""
    x, y, w, h = rect
    left, right, top, bottom = None, None, None, None
    for row in range(y, y + h):
        data = screen.row(row, x, x + w)
        stripped = data.lstrip(b"\0")
        if not stripped:
            continue
        first = (len(data) - len(stripped)) // 3
        last = (len(data.rstrip(b"\0")) - 1) // 3
        left = first if left is None else min(left, first)
        right = last if right is None else max(right, last)
        top = row if top is None else top
        bottom = row
    if left is None:
        return None
    return (x + left, top, right - left + 1, bottom - top + 1)


def filled_accent_button(screen, rect, scale):
    """Centre of the largest area filled with the accent colour (the welcome's Continue), or None."""
    x, y, w, h = rect
    best = None
    for row in range(y, y + h):
        data = screen.row(row, x, x + w)
        run = 0
        for i in range(0, len(data), 3):
            run = run + 1 if data[i:i + 3] == ACCENT else 0
            if run >= 40 * scale and (best is None or run > best[0]):
                best = (run, x + i // 3 - run + 1, row)
    if best is None:
        return None
    run, left, row = best
    centre_x = left + run // 2
    top = row
    while top > y and screen.pixel(centre_x, top - 1) == ACCENT:
        top -= 1
    bottom = row
    while bottom < y + h - 1 and screen.pixel(centre_x, bottom + 1) == ACCENT:
        bottom += 1
    if bottom - top + 1 < 10 * scale:
        return None  # an outline, not a filled button
    return (centre_x, (top + bottom) // 2)


class Walk:
    def __init__(self, editorhost, bundle, screenshots):
        self.editorhost = editorhost
        self.bundle = bundle
        self.screenshots = screenshots
        self.work = tempfile.mkdtemp(prefix="tarnel-editorhost-")
        self.home = os.path.join(self.work, "home")
        os.makedirs(self.home)
        self.settings_file = os.path.join(self.home, ".config", "KELVOR", "Tarnel", "settings.json")
        self.processes = []
        self.display = None
        self.shot_number = 0

    # --- processes -------------------------------------------------------------------------

    def env(self):
        env = dict(os.environ)
        # Nothing of the machine's own: its display, its home, its configuration.
        env.update(DISPLAY=self.display, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"), XDG_DATA_HOME=os.path.join(self.home, ".local/share"))
        env.pop("XAUTHORITY", None)
        return env

    def start(self, command, log_name):
        log = open(os.path.join(self.work, log_name), "wb")
        process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, env=self.env())
        self.processes.append(process)
        return process

    def start_x(self):
        # Displays from :99 up, as xvfb-run takes them: a program with no DISPLAY falls back to
        # :0, and a suite run beside the walk must never find the walk's server there.
        for number in range(99, 200):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            if self.try_display(number):
                return self.start_window_manager()
        raise WalkFailure("no free display between :99 and :199")

    def try_display(self, number):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.work, "xvfb.log"), "wb")
        # The server writes its number to the pipe once it takes clients, and ends at once when
        # another server took the display first. Without -noreset it starts afresh whenever its
        # last client leaves, and a client connecting meanwhile (openbox while the first xprop
        # ends) is refused.
        server = subprocess.Popen(["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                                   f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                                  stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
        os.close(write_end)
        told = b""
        while not told.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            told += chunk
        os.close(read_end)

        if not told.endswith(b"\n"):
            server.wait()
            return False

        self.processes.append(server)
        self.display = ":" + told.decode().strip()
        return True

    def start_window_manager(self):
        openbox = self.start(["openbox"], "openbox.log")

        def managing():
            if openbox.poll() is not None:
                log = open(os.path.join(self.work, "openbox.log"), errors="replace").read()
                raise WalkFailure(f"openbox ended (exit {openbox.returncode}) on {self.display}: {log}")
            return "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)

        wait_for("openbox to manage the screen", managing)

    def start_host(self):
        self.host = self.start([self.editorhost, self.bundle], "editorhost.log")

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def host_output(self):
        path = os.path.join(self.work, "editorhost.log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    def x(self, command, check=True):
        result = subprocess.run(command, capture_output=True, text=True, env=self.env())
        if check and result.returncode != 0:
            raise WalkFailure(" ".join(command) + " failed: " + result.stderr.strip())
        return result.stdout

    def alive(self):
        if self.host.poll() is not None:
            raise WalkFailure(f"editorhost ended (exit {self.host.returncode}):\n" + self.host_output()[-2000:])

    # --- what the X server shows ---------------------------------------------------------------

    def host_window_id(self):
        found = self.x(["xdotool", "search", "--onlyvisible", "--name", "^Editor$"], check=False).split()
        return found[0] if found else None

    def geometry(self, window_id):
        info = self.x(["xwininfo", "-id", window_id])
        values = {}
        for line in info.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def children(self, window_id):
        tree = self.x(["xwininfo", "-children", "-id", window_id])
        return [line.split()[0] for line in tree.splitlines() if line.strip().startswith("0x")]

    def windows(self):
        """The host's window (client area), and the plug-in's own window inside it."""
        host = self.host_window_id()
        if host is None:
            return None
        plug_parent = self.children(host)
        plug = self.children(plug_parent[0]) if plug_parent else []
        if not plug:
            return None
        return self.geometry(host), self.geometry(plug[0])

    def settings(self):
        try:
            with open(self.settings_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def stored_scale(self):
        settings = self.settings() or {}
        return settings.get("ui", {}).get("scale")

    def settings_stamp(self):
        try:
            stat = os.stat(self.settings_file)
            return (stat.st_ino, stat.st_mtime_ns, stat.st_size)
        except OSError:
            return None

    def screenshot(self, name):
        self.shot_number += 1
        screen = Screen(self.display, self.work)
        file = os.path.join(self.screenshots, f"editorhost-{self.shot_number}-{name}.png")
        screen.save(file)
        say(f"  screenshot {os.path.basename(file)}")
        return screen

    # --- input ---------------------------------------------------------------------------------

    def move(self, point):
        # xdotool's --sync waits for the pointer to move, so it hangs when it is there already.
        location = self.x(["xdotool", "getmouselocation", "--shell"])
        if f"X={point[0]}\nY={point[1]}\n" in location:
            return
        self.x(["xdotool", "mousemove", "--sync", str(point[0]), str(point[1])])

    def click(self, point):
        self.move(point)
        # Held as a finger holds it; a press and release in one instant can fall between two
        # looks of the framework's menus at the button.
        self.x(["xdotool", "mousedown", "1"])
        time.sleep(0.08)
        self.x(["xdotool", "mouseup", "1"])

    def drag(self, start, end, steps=10):
        self.move(start)
        self.x(["xdotool", "mousedown", "1"])
        for step in range(1, steps + 1):
            self.move((start[0] + (end[0] - start[0]) * step // steps, start[1] + (end[1] - start[1]) * step // steps))
            time.sleep(0.03)
        self.x(["xdotool", "mouseup", "1"])

    def key(self, name):
        self.x(["xdotool", "key", name])

    # --- states --------------------------------------------------------------------------------

    def settled(self, rect, what):
        """A picture of the screen once rect stopped changing between two looks."""
        previous = [Screen(self.display, self.work)]

        def same_twice():
            self.alive()
            current = Screen(self.display, self.work)
            same = differing_pixels(previous[0], current, rect) == 0
            previous[0] = current
            return current if same else None

        return wait_for(what, same_twice, interval=0.15)

    def changed(self, baseline, rect, minimum, what):
        def check():
            self.alive()
            current = Screen(self.display, self.work)
            return current if differing_pixels(baseline, current, rect) >= minimum else None

        return wait_for(what, check)

    def restored(self, baseline, rect, what):
        def check():
            self.alive()
            current = Screen(self.display, self.work)
            # A region drawn again after a menu or dialog closed differs in the last bit of its
            # text's smoothing here and there.
            return current if differing_pixels(baseline, current, rect, 24) <= rect[2] * rect[3] // 2000 else None

        try:
            return wait_for(what, check)
        except WalkFailure:
            # The picture it should have come back to, beside the failure's own.
            self.shot_number += 1
            baseline.save(os.path.join(self.screenshots, f"editorhost-{self.shot_number}-expected.png"))
            raise

    @staticmethod
    def scale_fitting(host):
        """The editor's scale in a window the host imposed: the largest that fits it."""
        scale = min(host[2] / EDITOR_W, 2.0)
        if round(EDITOR_H * scale) > host[3]:
            scale = min(host[3] / EDITOR_H, 2.0)
        return scale

    def agreement(self, imposed=False):
        """None while the host's window, the editor and its scale disagree, else what they agree
        on. The scale is the stored one, or, for a size the host imposed (which is not
        remembered), the one that fits the host's window."""
        self.alive()
        windows = self.windows()
        if windows is None:
            return None
        host, plug = windows
        scale = self.scale_fitting(host) if imposed else self.stored_scale()
        if not isinstance(scale, (int, float)):
            return None
        screen = Screen(self.display, self.work)
        extent = drawn_extent(screen, host)
        if extent is None:
            return None
        expected = (round(EDITOR_W * scale), round(EDITOR_H * scale))
        hx, hy, hw, hh = host
        ex, ey, ew, eh = extent
        # The host draws a one-pixel border around the plug-in's window and puts it inside that
        # border, so the editor's last column and row lie one pixel outside the host's window.
        agrees = (abs(ew - expected[0]) <= 1 and abs(eh - expected[1]) <= 1
                  and abs(ex - plug[0]) <= 1 and abs(ey - plug[1]) <= 1
                  and ex >= hx and ey >= hy
                  and plug[0] + expected[0] <= hx + hw + 1 and plug[1] + expected[1] <= hy + hh + 1)
        self.last_seen = dict(host=host, plug=plug, extent=extent, scale=scale, expected=expected)
        if not agrees:
            return None
        return dict(scale=scale, origin=(plug[0], plug[1]), host=host, editor=(ex, ey, expected[0], expected[1]))

    def agreed(self, what, imposed=False):
        self.last_seen = None
        try:
            state = wait_for(what, lambda: self.agreement(imposed), interval=0.2)
        except WalkFailure as failure:
            raise WalkFailure(f"{failure}; last seen: {self.last_seen}") from None
        say(f"  agree: host window {state['host'][2]}x{state['host'][3]}, editor "
              f"{state['editor'][2]}x{state['editor'][3]}, stored scale {state['scale']:.4g}")
        return state

    def agreed_and_settled(self, what, since_stamp):
        """After a change: the settings file was written, the three agree, and they still agree
        once the editor has had more than its grace for an unfollowed size request."""
        wait_for(what + ": the settings file written", lambda: self.settings_stamp() != since_stamp, interval=0.02)
        say(f"  written: scale {self.stored_scale()}")
        while True:
            state = self.agreed(what)
            stamp = self.settings_stamp()
            time.sleep(1.6)
            again = self.agreement()
            if again == state and self.settings_stamp() == stamp:
                return state

    # --- the editor's controls -----------------------------------------------------------------

    @staticmethod
    def at(state, logical):
        ox, oy = state["origin"]
        return (ox + round(logical[0] * state["scale"]), oy + round(logical[1] * state["scale"]))

    def rest_point(self, state):
        """Where the pointer waits between steps: outside the host's window."""
        return (state["host"][0] - 30, state["host"][1] - 30)

    def escape(self, state):
        """Escape, then a press on an empty spot of the editor, as a person goes back to the
        mouse: a key shows the keyboard focus mark, and a press takes it away again."""
        self.key("Escape")
        self.click(self.at(state, EMPTY_SPOT))

    def press_and_undo(self, state, point, area, minimum, undo, what):
        """Clicks a control once the window is at rest under the pointer, waits for area to
        change, undoes it, and waits for the window to look as before, the pointer away."""
        editor = state["editor"]
        self.move(self.rest_point(state))
        away = self.settled(editor, "the window at rest")
        self.move(point)
        hovered = self.settled(editor, "the window at rest under the pointer")
        self.click(point)
        opened = self.changed(hovered, area, minimum, what)
        undo()
        self.move(self.rest_point(state))
        self.restored(away, editor, what + ", then back as it was")
        return opened

    def controls_answer(self, state, label):
        """The UI-size button opens its menu, the Enabled switch toggles, "?" opens help; each
        put back as it was."""
        editor = state["editor"]
        s = state["scale"]

        below = (editor[0], self.at(state, (0, SIZE_BUTTON_BOTTOM))[1], editor[2], round(60 * s))
        self.press_and_undo(state, self.at(state, SIZE_BUTTON), below, round(400 * s * s),
                            lambda: self.escape(state), f"{label}: the UI-size menu opened and closed with Escape")

        switch = self.at(state, ENABLED_SWITCH)
        area = (switch[0] - round(ENABLED_SWITCH_SIZE[0] * s / 2), switch[1] - round(ENABLED_SWITCH_SIZE[1] * s / 2),
                round(ENABLED_SWITCH_SIZE[0] * s), round(ENABLED_SWITCH_SIZE[1] * s))
        self.press_and_undo(state, switch, area, round(40 * s * s), lambda: self.click(switch),
                            f"{label}: the Enabled switch off and on again")

        self.press_and_undo(state, self.at(state, HELP_BUTTON), editor, editor[2] * editor[3] // 4,
                            lambda: self.escape(state), f"{label}: help opened and closed with Escape")
        say("  controls answer: the UI-size menu, Enabled, help")

    # --- the walk ------------------------------------------------------------------------------

    def run(self):
        self.start_x()
        self.start_host()

        say("1. a fresh account: the welcome dialog over the window, then Continue")
        wait_for("the host's window with the plug-in's window inside", lambda: self.alive() or self.windows())
        state = self.agreed("the editor at its first size")
        telemetry_before = (self.settings() or {}).get("telemetry", {})
        if telemetry_before.get("welcome_version"):
            raise WalkFailure("a fresh account already has an answered welcome: " + json.dumps(telemetry_before))
        continue_button = wait_for("the welcome dialog with its Continue button over the window",
                                   lambda: filled_accent_button(self.settled(state["editor"], "the window at rest"),
                                                                state["editor"], state["scale"]))
        self.screenshot("welcome")
        self.click(continue_button)

        def consent_stored():
            telemetry = (self.settings() or {}).get("telemetry", {})
            return telemetry if telemetry.get("welcome_version") else None

        telemetry = wait_for("the consent in the settings file", consent_stored)
        if telemetry.get("telemetry_enabled") is not True or not telemetry.get("consent_version"):
            raise WalkFailure("Continue stored no consent: " + json.dumps(telemetry))
        say(f"  stored: welcome_version {telemetry['welcome_version']}, consent_version "
              f"{telemetry['consent_version']}, telemetry_enabled true")
        self.move(self.rest_point(state))
        wait_for("the welcome dialog to close",
                          lambda: filled_accent_button(self.settled(state["editor"], "the window at rest"),
                                                       state["editor"], state["scale"]) is None)
        self.screenshot("continued")
        state = self.agreed("after Continue")
        self.controls_answer(state, "after Continue")

        say('2. "?" opens help, Escape closes it')

        def close_help():
            self.settled(state["editor"], "help drawn")
            self.screenshot("help")
            self.escape(state)

        self.press_and_undo(state, self.at(state, HELP_BUTTON), state["editor"],
                            state["editor"][2] * state["editor"][3] // 4, close_help, "help opened and closed with Escape")
        self.screenshot("help-closed")
        state = self.agreed("after help")

        say("3. 150 % chosen from the UI-size menu")
        state = self.choose_from_menu(state, MENU_PERCENTAGES.index(150), "150")
        wanted = (round(EDITOR_W * 1.5), round(EDITOR_H * 1.5))
        if abs(state["scale"] - 1.5) > 0.001 or tuple(state["host"][2:]) != wanted:
            raise WalkFailure(f"150 % chosen, but the host's window is {state['host'][2]}x{state['host'][3]} and "
                              f"the stored scale {state['scale']:.4g}, not {wanted[0]}x{wanted[1]} at 1.5")
        self.controls_answer(state, "after 150 %")

        say("4. the host's window made larger by its frame's corner, to a shape of its own")
        state = self.drag_frame(state, 250, 120)
        self.controls_answer(state, "after the frame's corner")

        say("5. the editor's own corner dragged smaller, then larger than the window")
        for name, dx, dy in (("smaller", -150, -100), ("larger", 300, 200)):
            state = self.drag_grip(state, dx, dy, name)
            self.controls_answer(state, f"after the corner dragged {name}")

        return 0

    def choose_from_menu(self, state, index, name):
        editor = state["editor"]
        s = state["scale"]
        button = self.at(state, SIZE_BUTTON)
        self.move(button)
        baseline = self.settled(editor, "the window at rest under the pointer")
        self.click(button)
        below_top = self.at(state, (0, SIZE_BUTTON_BOTTOM))[1]
        below = (editor[0], below_top, editor[2], round(60 * s))
        self.changed(baseline, below, round(400 * s * s), "the UI-size menu to open")
        menu = self.settled(editor, "the menu drawn")
        self.screenshot("menu")

        # The menu opens just under its button: its extent is the rows that changed there.
        def column(y):
            return (button[0] - 2, y, 5, 1)

        rows = [y for y in range(below_top, editor[1] + editor[3]) if differing_pixels(baseline, menu, column(y))]
        if not rows:
            raise WalkFailure("no menu under the UI-size button")
        top, bottom = rows[0], rows[-1]

        def lit_band_at(y):
            """The rows of the item drawn lit around y, once it is."""
            def check():
                self.alive()
                current = Screen(self.display, self.work)
                band = [r for r in range(top, bottom + 1) if differing_pixels(menu, current, column(r))]
                return band if band and band[0] - 2 <= y <= band[-1] + 2 else None

            return wait_for(f"the menu item under the pointer at y {y} to be lit", check)

        # Pressed once the item is drawn lit under the pointer, as a person sees it. Which item
        # is lit follows from its band: the menu may fit its items to the room or scroll them.
        y = round(top + min((bottom - top + 1) / len(MENU_PERCENTAGES), MENU_ITEM_HEIGHT * s) * (index + 0.5))
        for attempt in range(4):
            self.move((button[0], y))
            band = lit_band_at(y)
            height = band[-1] - band[0] + 3  # the lit fill lies a pixel inside the item
            lit_index = int(((band[0] + band[-1]) / 2 - top) / height)
            y = (band[0] + band[-1]) // 2 + (index - lit_index) * height
            if lit_index == index:
                break
        else:
            raise WalkFailure(f"the {name} % item never lit: the last lit was the item {lit_index} (rows {band[0]} to "
                              f"{band[-1]} of a menu from {top} to {bottom})")
        item = (button[0], y)
        stamp = self.settings_stamp()
        self.click(item)
        self.move(self.rest_point(state))
        state = self.agreed_and_settled(f"after choosing {name} %", stamp)
        self.screenshot(f"chosen-{name}")
        return state

    def drag_frame(self, state, dx, dy):
        host = self.host_window_id()
        extents = self.x(["xprop", "-id", host, "_NET_FRAME_EXTENTS"]).partition("=")[2]
        left, right, top, bottom = (int(v) for v in extents.split(","))
        chosen = self.stored_scale()
        before = state["host"]
        hx, hy, hw, hh = before
        # openbox's grip at the frame's bottom-right corner.
        corner = (hx + hw + right - 4, hy + hh + bottom - 2)
        self.drag(corner, (corner[0] + dx, corner[1] + dy))
        self.move(self.rest_point(state))
        try:
            wait_for("the host's window to change size", lambda: self.windows() and self.windows()[0][2:] != before[2:],
                     timeout=15)
        except WalkFailure:
            say("  openbox did not resize the window by its corner; step left out")
            return state
        # The host's size is for this window only: the editor fits it, the user's choice stays.
        while True:
            state = self.agreed("after the frame's corner", imposed=True)
            time.sleep(1.6)
            if self.agreement(imposed=True) == state:
                break
        if self.stored_scale() != chosen:
            raise WalkFailure(f"the host's frame stored its size: scale {self.stored_scale()}, chosen {chosen}")
        say(f"  the stored scale stays the user's choice: {chosen}")
        self.screenshot("frame-corner")
        return state

    def drag_grip(self, state, dx, dy, name):
        ex, ey, ew, eh = state["editor"]
        # The corner's middle, kept inside the host's window (the editor's last pixel lies under
        # the host's border).
        start = (ex + ew - GRIP // 2 - 1, ey + eh - GRIP // 2 - 1)
        stamp = self.settings_stamp()
        self.drag(start, (start[0] + dx, start[1] + dy))
        self.move(self.rest_point(state))
        state = self.agreed_and_settled(f"after the corner dragged {name}", stamp)
        self.screenshot(f"corner-{name}")
        return state


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    editorhost, bundle, screenshots = (os.path.abspath(a) for a in sys.argv[1:4])
    host_log = sys.argv[4] if len(sys.argv) == 5 else None
    os.makedirs(screenshots, exist_ok=True)
    for old in os.listdir(screenshots):
        if old.startswith("editorhost-") and old.endswith(".png"):
            os.remove(os.path.join(screenshots, old))
    started = time.monotonic()
    walk = Walk(editorhost, bundle, screenshots)
    try:
        outcome = walk.run()
        print(f"editorhost walk: passed in {time.monotonic() - started:.0f} s")
        return outcome
    except WalkFailure as failure:
        try:
            walk.screenshot("failed")
        except Exception:
            pass
        print(f"editorhost walk: FAILED after {time.monotonic() - started:.0f} s: {failure}")
        output = walk.host_output().strip()
        if output:
            print("editorhost's output:\n" + output[-3000:])
        return 1
    finally:
        walk.stop()
        if host_log:
            with open(host_log, "w") as log:
                log.write(walk.host_output())
        shutil.rmtree(walk.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
