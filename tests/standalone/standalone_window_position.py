#!/usr/bin/env python3
"""Starts the real standalone program again and again on a virtual X display of its own, under a
small window manager that frames every window (a title bar 20 pixels high, a border of 1) as a
desktop's does, each time with the same throw-away home folder.

Where it was closed: the first start's frame is moved as a user drags it; every later start must
show the window's frame exactly there, from the moment it shows until the program quits, five
restarts in a row.

Partly off the screen: a frame moved partly past the screen's right and bottom edges comes back
wholly on the screen, at the nearest position where it fits, and the next start keeps that
position exactly.

Every edge and corner, under a window manager that tells the window its frame's size a moment
before it frames it, and again under one that tells it as soon as the window exists (as one that
answers the window's request for it does): a frame closed past each edge and each corner comes
back at the nearest position where it fits wholly on the screen, moved only along the axis that
needs it, and stays there at the next start; no start moves it further.

Larger than the screen: on a 640 x 480 screen, smaller than the window, under a window manager
that tells the frame's size as soon as the window exists, the frame comes to lie wholly on the
screen, its title bar and the buttons on it included, and the next start keeps its position.

The last two run under a window manager that also answers every request late, by a random while
(LATE_ANSWERS), and lets time pass between framing a window, mapping it and telling it where it
stands, as one on a busy machine does.

Every program is closed as a window manager closes a window (its close button), through the
window manager's own connection, after the moves it made: the program sees the moves first.

usage: standalone_window_position.py PROGRAM
Exits 77 (skipped) when Xvfb cannot be started, unless ZARVO_REQUIRE_DISPLAY=1.
"""

import ctypes
import os
import pathlib
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import standalone_smoke as smoke  # noqa: E402  (the same folder)

FRAME_LEFT, FRAME_RIGHT, FRAME_TOP, FRAME_BOTTOM = 1, 1, 20, 1
MOVED_TO = (217, 143)
RESTARTS = 5
# Past the right and bottom edges of the 1280 x 800 screen by far more than the frame's borders.
PARTLY_OFF = (900, 500)
# How long a step of a program may take on a busy machine before the test gives up on it.
STEP_TIMEOUT = 60.0
# How long the window manager that tells the frame's size ahead lets a window know it before it
# frames the window. A window manager may tell it well before (a window may ask for it before it
# maps); the pause widens, on purpose, the time in which a program knows the frame's size but
# not yet where the frame put the window.
EXTENTS_AHEAD = 0.2
# At most how long the window manager that answers late lets pass before each answer (a random
# while, the same random sequence when ZARVO_WINDOW_SEED gives its seed): long beside the
# program's own pace, so that any judgement the program makes before the window system has
# answered meets a window not yet framed, mapped or told where it stands.
LATE_ANSWERS = 0.6

MAP_REQUEST, CONFIGURE_REQUEST, DESTROY_NOTIFY, CONFIGURE_NOTIFY, CLIENT_MESSAGE = 20, 23, 17, 22, 33
CREATE_NOTIFY = 16
SUBSTRUCTURE_REDIRECT, SUBSTRUCTURE_NOTIFY, STRUCTURE_NOTIFY = 1 << 20, 1 << 19, 1 << 17
CW_X, CW_Y, CW_WIDTH, CW_HEIGHT = 1, 2, 4, 8
XA_CARDINAL = 6
# What a framed window shows until its program draws into it: a colour the program never draws.
UNDRAWN = 0x00FF00


class AnyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong)]


class MapRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class ConfigureEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class CreateEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class DestroyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", AnyEvent), ("map_request", MapRequestEvent),
                ("configure_request", ConfigureRequestEvent), ("configure", ConfigureEvent),
                ("destroy", DestroyEvent), ("create", CreateEvent), ("client", smoke.XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


def wait_until(condition, timeout=STEP_TIMEOUT):
    """True once the condition holds, False when the time is up first."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return condition()
        time.sleep(0.01)  # how often it looks, not how long it waits
    return True


class FramingWindowManager:
    """Frames every window mapped on the display as a desktop's window manager does: the frame's
    top-left goes where the window asked to be (the window's gravity is north-west), the window
    sits inside it below the title bar, _NET_FRAME_EXTENTS tells the window the frame's size (as
    it frames the window, a moment before with `extents_ahead`, see EXTENTS_AHEAD, or as soon as
    the window exists with `extents_at_once`, as a window manager that answers a window's request
    for it does), and a
    moved frame is told to the window in a configure notice. With `late` (see LATE_ANSWERS) it
    answers each request that long after it came, in the order they came, and lets as long pass
    between reparenting a window, mapping it and telling it where it stands, as a busy machine's
    window manager does. Keeps every position each window's
    frame took, in order. Runs on its own thread and display connection; the test's moves and
    closes go through that connection in the order asked."""

    def __init__(self, name, extents_ahead=None, late=None, extents_at_once=False):
        self.extents_ahead = extents_ahead
        self.extents_at_once = extents_at_once
        self.late = late
        self.x = ctypes.CDLL("libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
        x.XAddToSaveSet.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.POINTER(WindowChanges)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(smoke.XWindowAttributes)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(smoke.XTextProperty)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(smoke.XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(smoke.XImage)]
        x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]

        # A window gone between its request and the answer must not end the manager.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        x.XSetErrorHandler(self.ignore_errors)
        self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("the window manager cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)
        screen = smoke.XWindowAttributes()
        x.XGetWindowAttributes(self.display, self.root, ctypes.byref(screen))
        self.screen = (screen.width, screen.height)
        self.frame_extents = x.XInternAtom(self.display, b"_NET_FRAME_EXTENTS", 0)
        self.protocols = x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.delete_window = x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.frames = {}     # window -> frame
        self.history = {}    # window -> [frame position, ...] since it was framed
        self.managed = []    # windows in the order they were framed
        self.log = []        # what happened, for a failure's report
        self.lock = threading.Lock()
        self.requests = []   # ("move", window, x, y) and ("close", window), as a user's drag and click
        self.to_frame = {}   # window -> when it is framed, its frame's size told already
        self.answers = []    # [(when, what to do)], in the order the requests came
        self.running = True
        x.XSelectInput(self.display, self.root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        x.XSync(self.display, 0)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def stop(self):
        """Ends the manager and its connection, which lets another manager take the display."""
        self.running = False
        self.thread.join()
        self.x.XCloseDisplay(self.display)

    def framed_count(self):
        with self.lock:
            return len(self.managed)

    def move_frame(self, window, x, y):
        with self.lock:
            self.requests.append(("move", window, x, y))

    def close_window(self, window):
        with self.lock:
            self.requests.append(("close", window))

    def positions(self, window):
        with self.lock:
            return list(self.history.get(window, []))

    def wholly_on_screen(self, geometry):
        """Whether a frame's geometry (x, y, width, height) lies wholly on the screen."""
        return geometry is not None and geometry[0] >= 0 and geometry[1] >= 0 \
            and geometry[0] + geometry[2] <= self.screen[0] and geometry[1] + geometry[3] <= self.screen[1]

    def frame_geometry(self, window):
        """(x, y, width, height) of the window's frame, or None."""
        with self.lock:
            frame = self.frames.get(window)
            attributes = smoke.XWindowAttributes()
            if frame is None or not self.x.XGetWindowAttributes(self.display, frame, ctypes.byref(attributes)):
                return None
        return attributes.x, attributes.y, attributes.width, attributes.height

    def run(self):
        event = Event()
        while self.running:
            with self.lock:
                # The windows' own requests that came before the test's, first.
                while self.x.XPending(self.display):
                    self.x.XNextEvent(self.display, ctypes.byref(event))
                    if self.late is None or (event.type == CREATE_NOTIFY and self.extents_at_once):
                        self.handle(event)
                    else:
                        self.answer_later(lambda copy=Event.from_buffer_copy(event): self.handle(copy))
                # The first answer not due yet holds back those behind it.
                while self.answers and time.monotonic() >= self.answers[0][0]:
                    self.answers.pop(0)[1]()
                for window, due in list(self.to_frame.items()):
                    if time.monotonic() >= due:
                        del self.to_frame[window]
                        self.manage(window)
                for request in self.requests:
                    if request[0] == "move":
                        act = lambda r=request: self.place(r[1], r[2], r[3], None, None)
                    else:
                        act = lambda r=request: self.ask_to_close(r[1])
                    # After every request of the program's that came before, as the user's own.
                    if self.late is None:
                        act()
                    else:
                        self.answers.append((time.monotonic(), act))
                self.requests.clear()
                self.x.XFlush(self.display)
            time.sleep(0.002)  # how often it looks, not how long it waits

    def answer_later(self, answer):
        """The answer queued to be given a random while from now, after those queued before."""
        self.answers.append((time.monotonic() + self.late.uniform(0, LATE_ANSWERS), answer))

    def handle(self, event):
        if event.type == CREATE_NOTIFY:
            if self.extents_at_once and event.create.parent == self.root:
                self.tell_extents(event.create.window)
        elif event.type == MAP_REQUEST:
            window = event.map_request.window
            if window in self.frames:
                self.x.XMapWindow(self.display, self.frames[window])
                self.x.XMapWindow(self.display, window)
            elif self.extents_ahead is None:
                self.manage(window)
            elif window not in self.to_frame:
                self.tell_extents(window)
                self.to_frame[window] = time.monotonic() + self.extents_ahead
        elif event.type == CONFIGURE_REQUEST:
            request = event.configure_request
            mask = request.value_mask
            self.log.append("%.3f configure request %x: %s,%s %sx%s%s" % (
                time.monotonic(), request.window, request.x if mask & CW_X else "-", request.y if mask & CW_Y else "-",
                request.width if mask & CW_WIDTH else "-", request.height if mask & CW_HEIGHT else "-",
                "" if request.window in self.frames else " (not framed)"))
            if request.window in self.frames:
                self.place(request.window,
                           request.x if mask & CW_X else None, request.y if mask & CW_Y else None,
                           request.width if mask & CW_WIDTH else None, request.height if mask & CW_HEIGHT else None)
            else:
                changes = WindowChanges(request.x, request.y, request.width, request.height, request.border_width,
                                        request.above, request.detail)
                self.x.XConfigureWindow(self.display, request.window, request.value_mask & 0x7f, ctypes.byref(changes))
        elif event.type == DESTROY_NOTIFY:
            self.to_frame.pop(event.destroy.window, None)
            frame = self.frames.pop(event.destroy.window, None)
            if frame is not None:
                self.log.append("%.3f %x destroyed" % (time.monotonic(), event.destroy.window))
                self.x.XDestroyWindow(self.display, frame)

    def manage(self, window):
        attributes = smoke.XWindowAttributes()
        self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
        frame = self.x.XCreateSimpleWindow(self.display, self.root, attributes.x, attributes.y,
                                           attributes.width + FRAME_LEFT + FRAME_RIGHT,
                                           attributes.height + FRAME_TOP + FRAME_BOTTOM, 0, 0, 0x303030)
        self.x.XSelectInput(self.display, frame, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        self.x.XAddToSaveSet(self.display, window)
        self.x.XReparentWindow(self.display, window, frame, FRAME_LEFT, FRAME_TOP)
        if self.extents_ahead is None:
            self.tell_extents(window)
        self.x.XSetWindowBackground(self.display, window, UNDRAWN)
        self.frames[window] = frame
        self.history[window] = [(attributes.x, attributes.y)]
        self.managed.append(window)
        self.log.append("%.3f %x framed at %d,%d %dx%d" % (time.monotonic(), window, attributes.x, attributes.y,
                                                           attributes.width, attributes.height))

        def show():
            if self.frames.get(window) == frame:
                self.x.XMapWindow(self.display, frame)
                self.x.XMapWindow(self.display, window)
                self.log.append("%.3f %x mapped" % (time.monotonic(), window))

        def tell():
            if self.frames.get(window) == frame:
                self.tell_current_position(window)

        if self.late is None:
            show()
            tell()
        else:
            self.answer_later(show)
            self.answer_later(tell)

    def tell_extents(self, window):
        extents = (ctypes.c_long * 4)(FRAME_LEFT, FRAME_RIGHT, FRAME_TOP, FRAME_BOTTOM)
        self.x.XChangeProperty(self.display, window, self.frame_extents, XA_CARDINAL, 32, 0, extents, 4)
        self.log.append("%.3f %x told its frame's size" % (time.monotonic(), window))

    def place(self, window, x, y, width, height):
        """The frame's top-left at (x, y) and the window at the size, where given."""
        frame = self.frames.get(window)
        if frame is None:
            return
        frame_attributes, window_attributes = smoke.XWindowAttributes(), smoke.XWindowAttributes()
        self.x.XGetWindowAttributes(self.display, frame, ctypes.byref(frame_attributes))
        self.x.XGetWindowAttributes(self.display, window, ctypes.byref(window_attributes))
        x = frame_attributes.x if x is None else x
        y = frame_attributes.y if y is None else y
        width = window_attributes.width if width is None else width
        height = window_attributes.height if height is None else height
        self.x.XMoveResizeWindow(self.display, frame, x, y, width + FRAME_LEFT + FRAME_RIGHT,
                                 height + FRAME_TOP + FRAME_BOTTOM)
        self.x.XResizeWindow(self.display, window, width, height)
        if self.history[window][-1] != (x, y):
            self.history[window].append((x, y))
        self.log.append("%.3f %x frame at %d,%d" % (time.monotonic(), window, x, y))
        if self.late is None:
            self.tell_position(window, x, y, width, height)
        else:
            self.answer_later(lambda: self.tell_current_position(window))

    def tell_current_position(self, window):
        """The configure notice for where the window's frame stands now."""
        frame = self.frames.get(window)
        frame_attributes, window_attributes = smoke.XWindowAttributes(), smoke.XWindowAttributes()
        if frame is None or not self.x.XGetWindowAttributes(self.display, frame, ctypes.byref(frame_attributes)) \
                or not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(window_attributes)):
            return
        self.tell_position(window, frame_attributes.x, frame_attributes.y, window_attributes.width,
                           window_attributes.height)

    def tell_position(self, window, frame_x, frame_y, width, height):
        """The configure notice a window manager owes a window it moved: where the window now is
        on the screen."""
        event = Event()
        event.configure.type = CONFIGURE_NOTIFY
        event.configure.event = window
        event.configure.window = window
        event.configure.x = frame_x + FRAME_LEFT
        event.configure.y = frame_y + FRAME_TOP
        event.configure.width = width
        event.configure.height = height
        self.x.XSendEvent(self.display, window, 0, STRUCTURE_NOTIFY, ctypes.byref(event))

    def ask_to_close(self, window):
        """What a window manager sends when the user clicks the window's close box."""
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = self.protocols
        event.client.format = 32
        event.client.data[0] = self.delete_window
        self.log.append("%.3f %x asked to close" % (time.monotonic(), window))
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))

    def painted(self, window):
        """Whether the program has drawn into its window: until then its middle shows the
        background the manager gave it when it framed it."""
        attributes = smoke.XWindowAttributes()
        with self.lock:
            if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)) \
                    or attributes.map_state != smoke.IS_VIEWABLE:
                return False
            size = 16
            image = self.x.XGetImage(self.display, window, attributes.width // 2 - size // 2,
                                     attributes.height // 2 - size // 2, size, size, ~0 & 0xFFFFFFFF, 2)
            if not image:
                return False
            stride = image.contents.bytes_per_line
            rows = ctypes.string_at(image.contents.data, stride * size)
            self.x.XDestroyImage(image)
        pixels = [int.from_bytes(rows[y * stride + 4 * i:y * stride + 4 * i + 3], "little")
                  for y in range(size) for i in range(size)]
        return any(pixel != UNDRAWN for pixel in pixels)

    def title(self, window):
        name = smoke.XTextProperty()
        with self.lock:
            if not self.x.XGetWMName(self.display, window, ctypes.byref(name)) or not name.value:
                return None
            text = ctypes.string_at(name.value, name.nitems)
            self.x.XFree(name.value)
        return text

    def main_window(self, framed_since):
        """The program's main window among those framed since then, once it shows; or None."""
        with self.lock:
            candidates = [w for w in self.managed[framed_since:] if w in self.frames]
        for window in candidates:
            attributes = smoke.XWindowAttributes()
            with self.lock:
                known = self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
            if known and attributes.map_state == smoke.IS_VIEWABLE and self.title(window) == smoke.TITLE \
                    and (attributes.width, attributes.height) != smoke.SPLASH_SIZE:
                return window
        return None


def saved_position(home):
    """The frame position the program wrote ("windowX", "windowY"), or None."""
    settings = pathlib.Path(home) / smoke.SETTINGS
    text = settings.read_text(encoding="utf-8", errors="replace") if settings.exists() else ""
    values = dict(re.findall(r'<VALUE name="(window[XY])" val="([^"]*)"', text))
    try:
        return int(values["windowX"]), int(values["windowY"])
    except (KeyError, ValueError):
        return None


def run_program(program, display_name, home, manager, move_to=None, settled=None):
    """Starts the program, waits for its main window, moves its frame if asked (as a user drags
    it) and closes it as its close box does. `settled(frame geometry)`, when given, is waited for
    before the close. Returns (every position the main window's frame took, failures, the frame's
    geometry just before the close)."""
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(pathlib.Path(home) / ".config"),
                       DISPLAY=display_name)
    saved_before = saved_position(home)
    framed_since = manager.framed_count()
    failures, window, geometry = [], None, None
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            if not wait_until(lambda: process.poll() is not None
                              or manager.main_window(framed_since) is not None, smoke.START_TIMEOUT * 3):
                failures.append("no main window within %.0f s" % (smoke.START_TIMEOUT * 3))
            window = manager.main_window(framed_since)
            if window is None:
                failures.append("no main window (exit code %s)" % process.poll())
            else:
                if move_to is not None:
                    # A user drags a window that has shown itself. Until its first paint the
                    # program (JUCE) may still put its window back where it believed it to be.
                    if not wait_until(lambda: manager.painted(window)):
                        failures.append("the window was never drawn")
                    manager.move_frame(window, *move_to)
                    if not wait_until(lambda: manager.positions(window)[-1:] == [move_to]):
                        failures.append("the frame did not move to %s" % (move_to,))
                if settled is not None and not wait_until(lambda: settled(manager.frame_geometry(window))):
                    failures.append("the frame never came to rest where expected; at %s"
                                    % (manager.frame_geometry(window),))
                geometry = manager.frame_geometry(window)
                manager.close_window(window)
            try:
                code = process.wait(timeout=STEP_TIMEOUT)
                if code != 0:
                    failures.append("exit code %d" % code)
            except subprocess.TimeoutExpired:
                failures.append("did not quit within %.0f s of the close" % STEP_TIMEOUT)
        finally:
            smoke.kill_if_running(process)
            if failures:
                errors.seek(0)
                failures.append("saved before the start: %s; the program's last words: %s"
                                % (saved_before, errors.read().decode(errors="replace")[-2000:]))
    return (manager.positions(window) if window is not None else []), failures, geometry


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return smoke.run_on_virtual_display(lambda name: run_all(argv[1], name))


def run_all(program, display_name):
    manager = FramingWindowManager(display_name)
    try:
        failures = reopens_where_closed(program, display_name, manager)
        failures += partly_off_screen_comes_back_on_screen(program, display_name, manager)
    finally:
        manager.stop()
    if failures:
        failures.append("what the window manager saw:\n" + "\n".join(manager.log))

    # The frame's size told ahead of framing, a moment before or as soon as the window exists,
    # and every answer late: where the program judges its frame before the window manager has
    # framed the window, or lets JUCE tell the window system where it stands from JUCE's idea
    # of it meanwhile, its frame lands a title bar off, or its place is judged so.
    seed = int(os.environ.get("ZARVO_WINDOW_SEED", random.randrange(1 << 30)))
    print("late answers: ZARVO_WINDOW_SEED=%d" % seed)
    for told, options in (("a moment before framing", dict(extents_ahead=EXTENTS_AHEAD)),
                          ("as the window exists", dict(extents_at_once=True))):
        print("frame's size told %s:" % told)
        manager = FramingWindowManager(display_name, late=random.Random(seed), **options)
        try:
            edge_failures = ["frame's size told %s: %s" % (told, f)
                             for f in past_every_edge_and_corner(program, display_name, manager)]
        finally:
            manager.stop()
        if edge_failures:
            edge_failures.append("what the window manager saw:\n" + "\n".join(manager.log))
        failures += edge_failures

    small_screen_failures = []
    code = smoke.run_on_virtual_display(lambda name: larger_than_the_screen(program, name, small_screen_failures,
                                                                            random.Random(seed + 1)),
                                        size=SMALL_SCREEN)
    if code != 0 and not small_screen_failures:
        small_screen_failures.append("the %s screen could not be started" % SMALL_SCREEN)
    failures += small_screen_failures

    for failure in failures:
        print(failure)
    return 1 if failures else 0


def reopens_where_closed(program, display_name, manager):
    failures = []
    with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
        _, problems, _ = run_program(program, display_name, home, manager, move_to=MOVED_TO)
        failures += ["first start: " + p for p in problems]
        if saved_position(home) != MOVED_TO:
            failures.append("first start: saved %s, not the frame's %s" % (saved_position(home), MOVED_TO))
        for restart in range(1, RESTARTS + 1):
            shown_at, problems, _ = run_program(program, display_name, home, manager)
            failures += ["restart %d: %s" % (restart, p) for p in problems]
            print("restart %d: frame at %s" % (restart, shown_at))
            if shown_at != [MOVED_TO]:
                failures.append("restart %d: the frame took %s, not only where it was closed, %s"
                                % (restart, shown_at, MOVED_TO))
    return failures


def partly_off_screen_comes_back_on_screen(program, display_name, manager):
    failures = []
    screen_width, screen_height = manager.screen
    inside = manager.wholly_on_screen

    with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
        _, problems, geometry = run_program(program, display_name, home, manager, move_to=PARTLY_OFF)
        failures += ["partly off, first start: " + p for p in problems]
        if saved_position(home) != PARTLY_OFF:
            failures.append("partly off, first start: saved %s, not %s" % (saved_position(home), PARTLY_OFF))
        if geometry is None or inside(geometry):
            return failures + ["partly off, first start: the frame was not partly off the screen: %s" % (geometry,)]

        # The nearest position where the whole frame fits: against the right and bottom edges.
        nearest = (screen_width - geometry[2], screen_height - geometry[3])
        shown_at, problems, _ = run_program(program, display_name, home, manager, settled=inside)
        failures += ["partly off, restart: " + p for p in problems]
        print("partly off, restart: frame at %s" % (shown_at,))
        if shown_at[-1:] != [nearest]:
            failures.append("partly off, restart: the frame came to %s, not to the nearest place wholly on the "
                            "screen, %s" % (shown_at, nearest))
        if saved_position(home) != nearest:
            failures.append("partly off, restart: saved %s, not %s" % (saved_position(home), nearest))

        # From there on it is a position on the screen, which stays exact.
        shown_at, problems, _ = run_program(program, display_name, home, manager)
        failures += ["partly off, second restart: " + p for p in problems]
        if shown_at != [nearest]:
            failures.append("partly off, second restart: the frame took %s, not only %s" % (shown_at, nearest))
    return failures


# Where frames are closed, by the frame's size (width, height) and the screen's: past each edge
# and each corner, by far more than the frame's borders, or (the bottom) by as much as a title
# bar.
PAST_THE_EDGES = [
    ("left", lambda w, h, sw, sh: (-300, 100)),
    ("right", lambda w, h, sw, sh: (sw - w + 300, 100)),
    ("top", lambda w, h, sw, sh: (200, -300)),
    ("bottom", lambda w, h, sw, sh: (200, sh - h + 20)),
    ("top-left", lambda w, h, sw, sh: (-300, -300)),
    ("top-right", lambda w, h, sw, sh: (sw - w + 300, -300)),
    ("bottom-left", lambda w, h, sw, sh: (-300, sh - h + 300)),
    ("bottom-right", lambda w, h, sw, sh: (sw - w + 300, sh - h + 300)),
]
SMALL_SCREEN = "640x480"


def past_every_edge_and_corner(program, display_name, manager):
    failures = []
    screen_width, screen_height = manager.screen
    inside = manager.wholly_on_screen

    with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
        _, problems, geometry = run_program(program, display_name, home, manager, settled=inside)
    if problems or geometry is None:
        return ["every edge, the frame's size: %s" % p for p in problems or ["no frame"]]
    width, height = geometry[2], geometry[3]

    for name, where in PAST_THE_EDGES:
        closed_at = where(width, height, screen_width, screen_height)
        # The nearest position where the whole frame fits: each axis on its own.
        nearest = (min(max(closed_at[0], 0), screen_width - width), min(max(closed_at[1], 0), screen_height - height))
        with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
            _, problems, _ = run_program(program, display_name, home, manager, move_to=closed_at)
            failures += ["%s, closed at %s: %s" % (name, closed_at, p) for p in problems]
            if saved_position(home) != closed_at:
                failures.append("%s: saved %s, not %s" % (name, saved_position(home), closed_at))
                continue

            for restart in (1, 2):
                shown_at, problems, shown = run_program(program, display_name, home, manager, settled=inside)
                failures += ["%s, restart %d: %s" % (name, restart, p) for p in problems]
                # A late answer of the size the window was created with shrank it to its smallest.
                if shown is not None and shown[2:] != (width, height):
                    failures.append("%s, restart %d: the frame is %dx%d, not %dx%d"
                                    % (name, restart, shown[2], shown[3], width, height))
                print("%s, restart %d: frame at %s" % (name, restart, shown_at))
                # The first restart brings it there; from then on it shows there from the start.
                if (shown_at[-1:] if restart == 1 else shown_at) != [nearest]:
                    failures.append("%s, restart %d: the frame took %s, not %s" % (name, restart, shown_at, nearest))
                if saved_position(home) != nearest:
                    failures.append("%s, restart %d: saved %s, not %s" % (name, restart, saved_position(home), nearest))
    return failures


def larger_than_the_screen(program, display_name, failures, late):
    manager = FramingWindowManager(display_name, extents_at_once=True, late=late)
    try:
        inside = manager.wholly_on_screen
        with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
            shown_at, problems, geometry = run_program(program, display_name, home, manager, settled=inside)
            failures += ["%s screen, first start: %s" % (SMALL_SCREEN, p) for p in problems]
            print("%s screen, first start: frame at %s, %s" % (SMALL_SCREEN, shown_at, geometry))
            first = saved_position(home)
            if geometry is None or first != geometry[:2]:
                failures.append("%s screen, first start: saved %s for a frame at %s" % (SMALL_SCREEN, first, geometry))

            shown_at, problems, geometry = run_program(program, display_name, home, manager, settled=inside)
            failures += ["%s screen, restart: %s" % (SMALL_SCREEN, p) for p in problems]
            print("%s screen, restart: frame at %s, %s" % (SMALL_SCREEN, shown_at, geometry))
            if shown_at[-1:] != [first] or saved_position(home) != first:
                failures.append("%s screen, restart: the frame took %s and saved %s, not %s"
                                % (SMALL_SCREEN, shown_at, saved_position(home), first))
    finally:
        manager.stop()
    if failures:
        failures.append("what the window manager saw on the %s screen:\n" % SMALL_SCREEN + "\n".join(manager.log))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
