#!/usr/bin/python3
"""Click latency of a window: from a button press sent through the XTEST
extension to the first redraw inside a given area of the window (the pressed
face of a button), as the X server reports it through the DAMAGE extension.

    click-latency.py --name TITLE --area X Y W H [--tries N] [--away X Y]

The pointer rests on the centre of the area, the press is sent, and the first
damage that touches the area and is smaller than the whole window counts (a
whole-window flip does not tell which frame it carries; a try that sees only
those is repeated). Before the release the pointer moves to the --away point,
so the button is left instead of clicked. Prints one line per try and the
median, in milliseconds. Needs python3-xlib.
"""
import argparse
import select
import statistics
import sys
import time

from Xlib import X, display
from Xlib.ext import damage, xtest


def find_window(win, name):
    for child in win.query_tree().children:
        if child.get_wm_name() == name:
            return child
        found = find_window(child, name)
        if found:
            return found
    return None


def drain(d):
    while d.pending_events():
        d.next_event()


def first_damage(d, area, whole, timeout):
    """Seconds until a damage inside area that is not the whole window."""
    ax, ay, aw, ah = area
    start = time.monotonic()
    while True:
        while d.pending_events():
            e = d.next_event()
            if e.type != d.extension_event.DamageNotify:
                continue
            r = e.area
            if (r.width, r.height) == whole:
                continue
            if r.x < ax + aw and ax < r.x + r.width and r.y < ay + ah and ay < r.y + r.height:
                return time.monotonic() - start
        left = timeout - (time.monotonic() - start)
        if left <= 0:
            return None
        select.select([d.fileno()], [], [], left)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--name", required=True)
    p.add_argument("--area", type=int, nargs=4, required=True, metavar=("X", "Y", "W", "H"))
    p.add_argument("--away", type=int, nargs=2, default=(780, 20), metavar=("X", "Y"))
    p.add_argument("--tries", type=int, default=10)
    args = p.parse_args()

    d = display.Display()
    if not d.has_extension("DAMAGE") or not d.has_extension("XTEST"):
        sys.exit("click-latency: the X server lacks DAMAGE or XTEST")
    d.damage_query_version()
    win = find_window(d.screen().root, args.name)
    if win is None:
        sys.exit("click-latency: no window named %r" % args.name)
    geom = win.get_geometry()
    origin = win.translate_coords(d.screen().root, 0, 0)
    whole = (geom.width, geom.height)
    win.damage_create(damage.DamageReportRawRectangles)
    x, y, w, h = args.area
    cx, cy = x + w // 2 - origin.x, y + h // 2 - origin.y
    ax, ay = args.away[0] - origin.x, args.away[1] - origin.y

    times = []
    attempts = 0
    while len(times) < args.tries and attempts < 3 * args.tries:
        attempts += 1
        xtest.fake_input(d, X.MotionNotify, x=cx, y=cy)
        d.sync()
        time.sleep(0.4)
        drain(d)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.flush()
        t = first_damage(d, args.area, whole, 1.0)
        xtest.fake_input(d, X.MotionNotify, x=ax, y=ay)
        d.sync()
        time.sleep(0.3)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        time.sleep(0.3)
        if t is not None:
            times.append(t * 1000)
            print("click %d: %.1f ms" % (len(times), t * 1000))
    if not times:
        sys.exit("click-latency: no redraw of the area seen")
    print("median: %.1f ms" % statistics.median(times))


if __name__ == "__main__":
    main()
