// Kept apart from the JUCE code: Xlib's macros clash with JUCE's names.
#include "display/WindowManagerAtoms.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace headless
{

// JUCE takes the window manager's atoms only if they exist, and then uses
// them unchecked: it lists WM_TAKE_FOCUS, WM_DELETE_WINDOW and _NET_WM_PING in
// every new window's WM_PROTOCOLS and reads WM_STATE to tell if a window is
// minimised. A window manager makes them; Xvfb runs none, so JUCE would pass
// atom 0, which X rejects with a fatal error. Making them first keeps windows
// working; the connection stays open so that the server keeps them.
void makeWindowManagerAtoms()
{
    static Display* const connection = []
    {
        Display* display = XOpenDisplay (nullptr);
        if (display != nullptr)
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE",
                                      "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                XInternAtom (display, name, False);
        return display;
    }();
    (void) connection;
}

namespace
{
long processOf (Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                            &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && format == 32 && count == 1)
        pid = *reinterpret_cast<long*> (data);
    if (data != nullptr)
        XFree (data);
    return pid;
}

// The root's children: without a window manager, the top-level windows.
std::vector<Window> windowsOf (Display* display, int processId)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        for (unsigned int i = 0; i < count; ++i)
            if (processOf (display, children[i]) == processId)
                result.push_back (children[i]);
    if (children != nullptr)
        XFree (children);
    return result;
}

template <typename Use>
void withDisplay (Use&& use)
{
    if (Display* display = XOpenDisplay (nullptr))
    {
        use (display);
        XCloseDisplay (display);
    }
}
} // namespace

WindowSize largestWindowOf (int processId)
{
    WindowSize largest;
    withDisplay (
        [&] (Display* display)
        {
        for (Window window : windowsOf (display, processId))
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable
                && attributes.width * attributes.height > largest.width * largest.height)
                largest = { attributes.width, attributes.height };
        }
    });
    return largest;
}

int askWindowsToClose (int processId)
{
    int asked = 0;
    withDisplay (
        [&] (Display* display)
        {
        for (Window window : windowsOf (display, processId))
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            ++asked;
        }
        XFlush (display);
    });
    return asked;
}

} // namespace headless
