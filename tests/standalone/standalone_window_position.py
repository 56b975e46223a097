#!/usr/bin/env python3
"""Starts the real standalone program again and again on a virtual X display of its own, under a
small window manager that frames every window (a title bar 20 pixels high, a border of 1) as a
desktop's does, with one throw-away home folder. The first time the window is moved as a user
drags it; every later start must show the window's frame exactly where it was when the program
quit, five restarts in a row.

usage: standalone_window_position.py PROGRAM
Exits 77 (skipped) when Xvfb cannot be started, unless ZARVO_REQUIRE_DISPLAY=1.
"""

import ctypes
import os
import pathlib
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

MAP_REQUEST, CONFIGURE_REQUEST, DESTROY_NOTIFY, CONFIGURE_NOTIFY = 20, 23, 17, 22
SUBSTRUCTURE_REDIRECT, SUBSTRUCTURE_NOTIFY, STRUCTURE_NOTIFY = 1 << 20, 1 << 19, 1 << 17
CW_X, CW_Y, CW_WIDTH, CW_HEIGHT = 1, 2, 4, 8
XA_CARDINAL = 6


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


class DestroyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("any", AnyEvent), ("map_request", MapRequestEvent),
                ("configure_request", ConfigureRequestEvent), ("configure", ConfigureEvent),
                ("destroy", DestroyEvent), ("pad", ctypes.c_long * 24)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


class FramingWindowManager:
    """Frames every window mapped on the display as a desktop's window manager does: the frame's
    top-left goes where the window asked to be (the window's gravity is north-west), the window
    sits inside it below the title bar, _NET_FRAME_EXTENTS tells the window the frame's size, and
    a moved frame is told to the window in a configure notice. Runs on its own thread and display
    connection."""

    def __init__(self, name):
        self.x = ctypes.CDLL("libX11.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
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
        x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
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

        # A window gone between its request and the answer must not end the manager.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        x.XSetErrorHandler(self.ignore_errors)
        self.display = x.XOpenDisplay(name.encode())
        if not self.display:
            raise RuntimeError("the window manager cannot open the display")
        self.root = x.XDefaultRootWindow(self.display)
        self.frame_extents = x.XInternAtom(self.display, b"_NET_FRAME_EXTENTS", 0)
        self.frames = {}    # window -> frame
        self.lock = threading.Lock()
        self.requests = []  # (window, x, y) moves asked of the manager's thread, as a user's drag
        self.running = True
        x.XSelectInput(self.display, self.root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        x.XSync(self.display, 0)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def stop(self):
        self.running = False
        self.thread.join()

    def framed_windows(self):
        with self.lock:
            return dict(self.frames)

    def move_frame(self, window, x, y):
        with self.lock:
            self.requests.append((window, x, y))

    def frame_position(self, window):
        frame = self.framed_windows().get(window)
        if frame is None:
            return None
        attributes = smoke.XWindowAttributes()
        with self.lock:
            if not self.x.XGetWindowAttributes(self.display, frame, ctypes.byref(attributes)):
                return None
        return attributes.x, attributes.y

    def run(self):
        event = Event()
        while self.running:
            with self.lock:
                for window, x, y in self.requests:
                    self.place(window, x, y, None, None)
                self.requests.clear()
                while self.x.XPending(self.display):
                    self.x.XNextEvent(self.display, ctypes.byref(event))
                    self.handle(event)
                self.x.XFlush(self.display)
            time.sleep(0.002)

    def handle(self, event):
        if event.type == MAP_REQUEST:
            window = event.map_request.window
            if window in self.frames:
                self.x.XMapWindow(self.display, self.frames[window])
                self.x.XMapWindow(self.display, window)
            else:
                self.manage(window)
        elif event.type == CONFIGURE_REQUEST:
            request = event.configure_request
            if request.window in self.frames:
                mask = request.value_mask
                self.place(request.window,
                           request.x if mask & CW_X else None, request.y if mask & CW_Y else None,
                           request.width if mask & CW_WIDTH else None, request.height if mask & CW_HEIGHT else None)
            else:
                changes = WindowChanges(request.x, request.y, request.width, request.height, request.border_width,
                                        request.above, request.detail)
                self.x.XConfigureWindow(self.display, request.window, request.value_mask & 0x7f, ctypes.byref(changes))
        elif event.type == DESTROY_NOTIFY:
            frame = self.frames.pop(event.destroy.window, None)
            if frame is not None:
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
        extents = (ctypes.c_long * 4)(FRAME_LEFT, FRAME_RIGHT, FRAME_TOP, FRAME_BOTTOM)
        self.x.XChangeProperty(self.display, window, self.frame_extents, XA_CARDINAL, 32, 0, extents, 4)
        self.frames[window] = frame
        self.x.XMapWindow(self.display, frame)
        self.x.XMapWindow(self.display, window)
        self.tell_position(window, attributes.x, attributes.y, attributes.width, attributes.height)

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
        self.tell_position(window, x, y, width, height)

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

    def title(self, window):
        name = smoke.XTextProperty()
        with self.lock:
            if not self.x.XGetWMName(self.display, window, ctypes.byref(name)) or not name.value:
                return None
            text = ctypes.string_at(name.value, name.nitems)
            self.x.XFree(name.value)
        return text

    def main_window(self):
        for window, frame in self.framed_windows().items():
            attributes = smoke.XWindowAttributes()
            with self.lock:
                known = self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
            if known and attributes.map_state == smoke.IS_VIEWABLE and self.title(window) == smoke.TITLE \
                    and (attributes.width, attributes.height) != smoke.SPLASH_SIZE:
                return window
        return None


def run_program(program, display_name, home, manager, move_to=None):
    """Starts the program, waits for its main window, moves its frame if asked, and quits it;
    returns (the frame's position once shown, failures)."""
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=str(pathlib.Path(home) / ".config"),
                       DISPLAY=display_name)
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    failures, shown_at = [], None
    try:
        started = time.monotonic()
        window = None
        while window is None and time.monotonic() - started < smoke.START_TIMEOUT and process.poll() is None:
            window = manager.main_window()
            time.sleep(0.02)
        if window is None:
            return None, ["no main window within %.0f s (exit code %s)" % (smoke.START_TIMEOUT, process.poll())]

        # The window settles (its first layout passes) before it is looked at.
        time.sleep(1.0)
        shown_at = manager.frame_position(window)
        if move_to is not None:
            manager.move_frame(window, *move_to)
            time.sleep(0.5)
            if manager.frame_position(window) != move_to:
                failures.append("the frame did not move to %s" % (move_to,))

        failures += smoke.quit_program(process)
    finally:
        smoke.kill_if_running(process)
    return shown_at, failures


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return smoke.run_on_virtual_display(lambda name: run_restarts(argv[1], name))


def run_restarts(program, display_name):
    manager = FramingWindowManager(display_name)
    failures = []
    try:
        with tempfile.TemporaryDirectory(prefix="zarvo-window-") as home:
            _, problems = run_program(program, display_name, home, manager, move_to=MOVED_TO)
            failures += ["first start: " + p for p in problems]
            for restart in range(1, RESTARTS + 1):
                shown_at, problems = run_program(program, display_name, home, manager)
                failures += ["restart %d: %s" % (restart, p) for p in problems]
                print("restart %d: frame at %s" % (restart, shown_at))
                if shown_at != MOVED_TO:
                    failures.append("restart %d: the frame showed at %s, not where it was closed, %s"
                                    % (restart, shown_at, MOVED_TO))
    finally:
        manager.stop()

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
