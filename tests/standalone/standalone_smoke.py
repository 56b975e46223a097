#!/usr/bin/env python3
"""Starts the real standalone program on a virtual X display of its own (so windows of tests
running beside it cannot be mistaken for the program's) with a throw-away home folder, waits
for its main window, takes a screenshot, quits it with SIGINT and checks what it wrote.

usage: standalone_smoke.py PROGRAM SCREENSHOT_FOLDER

Each case gets a fresh home folder and, where given, a settings file to start from: none, a
state saved with "power" and "effectsEnabled" off, and damaged files. After the program quits,
its settings file must hold the device setup, the processor state and the window position, and
the saved processor state must have "power" and "effectsEnabled" on. Two more cases: the user
closes the start-up window (the program quits without ever showing its main window, and still
saves), and no display at all (the program runs without a window and quits cleanly).
Exits 77 (skipped) when Xvfb cannot be started, unless ZARVO_REQUIRE_DISPLAY=1.
"""

import ctypes
import os
import pathlib
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SETTINGS = pathlib.Path(".Zarvo Kestan") / "Zarvo Kestan.settings"
TITLE = b"Zarvo Kestan"
SPLASH_SIZE = (360, 140)
# How long a start or a quit may take on a busy machine before the test gives up on it; a wait
# ends as soon as what it waits for has happened.
START_TIMEOUT = 60.0
QUIT_TIMEOUT = 60.0

# JUCE's own base64 flavour ("size.chars"): bits taken least significant first, six at a time.
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    value = 0
    for i, char in enumerate(chars):
        value |= JUCE_BASE64.index(char) << (6 * i)
    return value.to_bytes(size, "little") if size else b""


def juce_base64_encode(data):
    value = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return str(len(data)) + "." + "".join(JUCE_BASE64[(value >> (6 * i)) & 63] for i in range(count))


def state_xml(block):
    """The XML text of a processor state block (JUCE's binary XML: magic, length, text)."""
    magic, length = struct.unpack_from("<II", block)
    if magic != 0x21324356:
        raise ValueError("not a JUCE XML state block")
    return block[8:8 + length].decode("utf-8")


def state_block(xml):
    text = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def parameter_value(xml, parameter_id):
    match = re.search(r'<PARAM id="%s" value="([^"]*)"' % re.escape(parameter_id), xml)
    return float(match.group(1)) if match else None


def with_parameter(xml, parameter_id, value):
    return re.sub(r'(<PARAM id="%s" value=")[^"]*(")' % re.escape(parameter_id), r"\g<1>%s\g<2>" % value, xml)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XTextProperty(ctypes.Structure):
    _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                ("nitems", ctypes.c_ulong)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


IS_VIEWABLE = 2
CLIENT_MESSAGE = 33


class Display:
    """The few Xlib calls the checks need: top-level windows, their titles and a screenshot."""

    def __init__(self, name):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XTextProperty)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XGrabServer.argtypes = [ctypes.c_void_p]
        self.x.XUngrabServer.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(XEvent)]
        # A window gone between listing and asking must not end the checks.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        self.x.XSetErrorHandler(self.ignore_errors)
        self.display = self.x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("cannot open the display")
        self.root = self.x.XDefaultRootWindow(self.display)
        self.name = name

    def product_windows(self):
        """(window, width, height, viewable) of every top-level window titled with the product name, all
        read at one moment: the server serves no other client meanwhile."""
        self.x.XGrabServer(self.display)
        try:
            return self.read_product_windows()
        finally:
            self.x.XUngrabServer(self.display)
            self.x.XSync(self.display, 0)

    def read_product_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        found = []
        for i in range(count.value):
            if self.title(children[i]) == TITLE:
                attributes = XWindowAttributes()
                if self.x.XGetWindowAttributes(self.display, children[i], ctypes.byref(attributes)):
                    found.append((children[i], attributes.width, attributes.height,
                                  attributes.map_state == IS_VIEWABLE))
        if children:
            self.x.XFree(children)
        return found

    def close_like_a_window_manager(self, window):
        """What a window manager sends when the user clicks a window's close box."""
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XSync(self.display, 0)

    def title(self, window):
        # JUCE stores the title as UTF-8, which XFetchName does not return.
        name = XTextProperty()
        if not self.x.XGetWMName(self.display, window, ctypes.byref(name)) or not name.value:
            return None
        text = ctypes.string_at(name.value, name.nitems)
        self.x.XFree(name.value)
        return text

    def screenshot_png(self, path):
        attributes = XWindowAttributes()
        self.x.XGetWindowAttributes(self.display, self.root, ctypes.byref(attributes))
        width, height = attributes.width, attributes.height
        image = self.x.XGetImage(self.display, self.root, 0, 0, width, height, ~0 & 0xFFFFFFFF, 2)
        if not image or image.contents.bits_per_pixel != 32:
            raise RuntimeError("cannot read the screen (needs a 24-bit display)")
        stride = image.contents.bytes_per_line
        pixels = ctypes.string_at(image.contents.data, stride * height)
        rows = bytearray()
        for y in range(height):
            row = pixels[y * stride:y * stride + width * 4]
            rows.append(0)
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += rgb

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
        pathlib.Path(path).write_bytes(png)


def main_window_shown(windows):
    return any(viewable and (w, h) != SPLASH_SIZE for _, w, h, viewable in windows)


def shown_splash(windows):
    return next((window for window, w, h, viewable in windows if viewable and (w, h) == SPLASH_SIZE), None)


def wait_until_no_windows(display):
    """The X server takes down a quitted program's windows only once it has noticed the closed
    connection, which on a busy machine comes a good while after the process has ended. Until
    then the last case's main window could pass for the next program's."""
    deadline = time.monotonic() + QUIT_TIMEOUT
    while display.product_windows():
        if time.monotonic() > deadline:
            return ["windows of the previous run still there after %.0f s" % QUIT_TIMEOUT]
        time.sleep(0.02)  # how often it looks, not how long it waits
    return []


def run_case(program, display, name, settings_text, screenshot_folder):
    failures = wait_until_no_windows(display)
    with tempfile.TemporaryDirectory(prefix="zarvo-smoke-") as home:
        settings = pathlib.Path(home) / SETTINGS
        if settings_text is not None:
            settings.parent.mkdir(parents=True)
            settings.write_text(settings_text, encoding="utf-8")

        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(pathlib.Path(home) / ".config"),
                           DISPLAY=display.name)
        started = time.monotonic()
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            shown_after = None
            while time.monotonic() - started < START_TIMEOUT and process.poll() is None:
                windows = display.product_windows()
                if main_window_shown(windows):
                    shown_after = time.monotonic() - started
                    if shown_splash(windows) is not None:
                        failures.append("the start-up window was still there when the main window showed: %s" % windows)
                    break
                time.sleep(0.02)  # how often it looks, not how long it waits

            if shown_after is None:
                failures.append("no main window within %.0f s (exit code %s)" % (START_TIMEOUT, process.poll()))
            else:
                print("%s: main window after %.2f s" % (name, shown_after))
                # A picture for a person to look at: the pause lets the first paint land, and
                # nothing is decided by it.
                time.sleep(0.5)
                shot = pathlib.Path(screenshot_folder) / ("standalone-%s.png" % name)
                display.screenshot_png(shot)
                print("%s: screenshot %s" % (name, shot))

            failures += quit_program(process)
        finally:
            kill_if_running(process)

        failures += check_saved_settings(settings)
        saved = settings.read_text(encoding="utf-8") if settings.exists() else ""
    return failures, saved


def quit_program(process):
    """Quits the program as Ctrl+C in its terminal does; what went wrong, if anything."""
    if process.poll() is None:
        process.send_signal(signal.SIGINT)
    code = process.wait(timeout=QUIT_TIMEOUT)
    return [] if code == 0 else ["exit code %d: %s" % (code, process.stderr.read().decode(errors="replace")[-2000:])]


def kill_if_running(process):
    if process.poll() is None:
        process.kill()
        process.wait()


def takes_keyboard_break(process):
    """Whether the process has its own handler for SIGINT in place (Linux)."""
    try:
        status = pathlib.Path("/proc/%d/status" % process.pid).read_text()
    except OSError:
        return False
    caught = re.search(r"^SigCgt:\s*([0-9a-fA-F]+)", status, re.M)
    return caught is not None and int(caught.group(1), 16) & (1 << (signal.SIGINT - 1)) != 0


def has_thread(process, name):
    """Whether one of the process's threads carries the name (Linux)."""
    try:
        tasks = list(pathlib.Path("/proc/%d/task" % process.pid).iterdir())
    except OSError:
        return False
    for task in tasks:
        try:
            if (task / "comm").read_text().strip() == name:
                return True
        except OSError:
            pass
    return False


def run_headless_case(program):
    """Without any display the program runs with its devices and no window, and still quits
    cleanly and saves its state."""
    failures = []
    with tempfile.TemporaryDirectory(prefix="zarvo-smoke-") as home:
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(pathlib.Path(home) / ".config"))
        # Without DISPLAY, JUCE tries ":0", which another test's virtual server may hold (one
        # started with -displayfd takes the lowest free number): the program would show its
        # window there and end with exit code 1 when that server goes. A name that is no
        # display (no colon) leaves it without any.
        environment["DISPLAY"] = "no-display"
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            # Up and running: it takes Ctrl+C (its handler is in place), and the holder's device
            # poll ticks, which starts once the devices are open.
            deadline = time.monotonic() + START_TIMEOUT
            while not (takes_keyboard_break(process) and has_thread(process, "JUCE Timer")) \
                    and process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.02)  # how often it looks, not how long it waits
            if process.poll() is None and not takes_keyboard_break(process):
                failures.append("not started within %.0f s" % START_TIMEOUT)
            if process.poll() is not None:
                failures.append("ended by itself with exit code %d: %s"
                                % (process.returncode, process.stderr.read().decode(errors="replace")[-2000:]))
            else:
                process.send_signal(signal.SIGINT)
                code = process.wait(timeout=QUIT_TIMEOUT)
                if code != 0:
                    failures.append("exit code %d" % code)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        keys = ("audioSetup", "shouldMuteInput", "filterState")
        failures += check_saved_settings(pathlib.Path(home) / SETTINGS, keys)
    return failures


def run_splash_closed_case(program, display):
    """The user closes the start-up window: the program quits without ever showing its main
    window and still saves its state."""
    failures = wait_until_no_windows(display)
    with tempfile.TemporaryDirectory(prefix="zarvo-smoke-") as home:
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(pathlib.Path(home) / ".config"),
                           DISPLAY=display.name)
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        started = time.monotonic()
        closed = False
        try:
            while time.monotonic() - started < START_TIMEOUT and process.poll() is None:
                windows = display.product_windows()
                if main_window_shown(windows):
                    failures.append("the main window showed")
                    break
                splash = shown_splash(windows)
                if splash is not None and not closed:
                    display.close_like_a_window_manager(splash)
                    closed = True
                time.sleep(0.002)  # how often it looks, not how long it waits

            if not closed:
                failures.append("the start-up window never showed")
            try:
                code = process.wait(timeout=QUIT_TIMEOUT)
                if code != 0:
                    failures.append("exit code %d" % code)
            except subprocess.TimeoutExpired:
                failures.append("the program did not quit")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

        settings = pathlib.Path(home) / SETTINGS
        text = settings.read_text(encoding="utf-8") if settings.exists() else ""
        failures += ['"%s" not written' % key for key in ("audioSetup", "filterState") if 'name="%s"' % key not in text]
    return failures


WINDOW_KEYS = ("windowX", "windowY")


def check_saved_settings(settings, keys=("audioSetup", "shouldMuteInput", "filterState") + WINDOW_KEYS):
    if not settings.exists():
        return ["no settings file at ~/%s" % SETTINGS]

    text = settings.read_text(encoding="utf-8")
    failures = ['"%s" not written' % key for key in keys if 'name="%s"' % key not in text]
    match = re.search(r'<VALUE name="filterState" val="([^"]*)"', text)
    if match:
        xml = state_xml(juce_base64_decode(match.group(1)))
        for parameter_id in ("power", "effectsEnabled"):
            if parameter_value(xml, parameter_id) != 1.0:
                failures.append('saved "%s" is %s, not on' % (parameter_id, parameter_value(xml, parameter_id)))
    return failures


def settings_file(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<PROPERTIES>"]
    lines += ['  <VALUE name="%s" val="%s"/>' % (key, value) for key, value in values]
    lines.append("</PROPERTIES>")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, screenshot_folder = argv[1], argv[2]
    return run_on_virtual_display(lambda name: run_all(program, Display(name), screenshot_folder))


def run_on_virtual_display(run, size="1280x800"):
    """run(display name) with an Xvfb server of the script's own and a screen of that size, which
    goes afterwards; its result, or 77 (skipped) when Xvfb cannot be started, unless
    ZARVO_REQUIRE_DISPLAY=1."""
    try:
        server, name = start_virtual_display(size)
    except (OSError, RuntimeError) as error:
        if os.environ.get("ZARVO_REQUIRE_DISPLAY") == "1":
            print("ZARVO_REQUIRE_DISPLAY=1 but no virtual display: %s" % error, file=sys.stderr)
            return 1
        print("skipped: no virtual display (%s)" % error)
        return 77

    try:
        return run(name)
    finally:
        server.terminate()
        server.wait()


def start_virtual_display(size="1280x800"):
    """An Xvfb server of this script's own, its screen of that size, and its display name."""
    read_end, write_end = os.pipe()
    # -noreset: a bare server resets whenever its last client leaves and refuses the clients
    # that connect meanwhile, such as a window manager that takes over from one just stopped.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten", "tcp",
                               "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10.0
    while not number.endswith(b"\n") and time.monotonic() < deadline and server.poll() is None:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.strip().decode()


def run_all(program, display, screenshot_folder):
    pathlib.Path(screenshot_folder).mkdir(parents=True, exist_ok=True)

    failures = {}
    failures["fresh"], saved = run_case(program, display, "fresh", None, screenshot_folder)

    # A state saved with the synth and the effects off starts with both on again.
    match = re.search(r'<VALUE name="filterState" val="([^"]*)"', saved)
    if match:
        xml = state_xml(juce_base64_decode(match.group(1)))
        xml = with_parameter(with_parameter(xml, "power", "0.0"), "effectsEnabled", "0.0")
        saved_off = settings_file([("filterState", juce_base64_encode(state_block(xml)))])
        failures["saved-off"], _ = run_case(program, display, "saved-off", saved_off, screenshot_folder)
    else:
        failures["saved-off"] = ["no processor state to start from"]

    failures["splash-closed"] = run_splash_closed_case(program, display)
    failures["no-display"] = run_headless_case(program)

    bad_files = {
        "not-xml": "this is not a settings file \x01\x02 <<<",
        "missing-device": settings_file([("audioSetup", "&lt;DEVICESETUP deviceType=&quot;ALSA&quot; "
                                                        "audioOutputDeviceName=&quot;No Such Device&quot;/&gt;")]),
        "bad-state": settings_file([("filterState", "!!! not base64 at all !!!")]),
        # An element after a text inside a value held as an element: JUCE's single-line writer,
        # which its settings reader uses, fails on it.
        "mixed-content": '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                         '  <VALUE name="audioSetup"><X>t<Y><Z/></Y></X></VALUE>\n</PROPERTIES>\n',
    }
    for name, text in bad_files.items():
        failures[name], _ = run_case(program, display, name, text, screenshot_folder)

    total = 0
    for name, problems in failures.items():
        for problem in problems:
            print("%s: %s" % (name, problem))
            total += 1
    passed = sum(1 for problems in failures.values() if not problems)
    print("%d passed, %d failed" % (passed, len(failures) - passed))
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
