// The single-instance check under X11: finds the window of a running copy by
// its class name and title, and brings it to the front.
#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "zeb_game_methods.h"

static bool has_class(Display *d, Window w)
{
    XClassHint hint = {nullptr, nullptr};
    if (!XGetClassHint(d, w, &hint)) return false;
    bool same = hint.res_class && !std::strcmp(hint.res_class, ZEB_WINDOW_CLASS);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
}

static bool text_property_is(Display *d, Window w, Atom property, const char *title)
{
    XTextProperty tp = {};
    if (!XGetTextProperty(d, w, &tp, property) || !tp.value) return false;
    bool same = tp.format == 8 && tp.nitems == std::strlen(title) &&
                !std::memcmp(tp.value, title, tp.nitems);
    XFree(tp.value);
    return same;
}

static bool has_title(Display *d, Window w, const char *title)
{
    Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    return text_property_is(d, w, XA_WM_NAME, title) || text_property_is(d, w, net_name, title);
}

// Top-level windows are children of the root, or one level further down when
// a window manager has reparented them into frames.
static Window find_window(Display *d, Window parent, const char *title, int depth)
{
    Window root_ret, parent_ret, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, parent, &root_ret, &parent_ret, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;) {  // topmost first
        if (has_class(d, children[i]) && has_title(d, children[i], title)) found = children[i];
        else if (depth > 0) found = find_window(d, children[i], title, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

static void activate(Display *d, Window w)
{
    Window root = DefaultRootWindow(d);
    XMapWindow(d, w);  // restores a minimised window
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // from an application
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(d, w);
    XFlush(d);
}

int instance_raise_existing(const char *title)
{
    if (!title) return 0;
    Display *d = XOpenDisplay(nullptr);
    if (!d) return 0;
    Window w = find_window(d, DefaultRootWindow(d), title, 1);
    if (w) activate(d, w);
    XCloseDisplay(d);
    return w != 0;
}
