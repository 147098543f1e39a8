// Kept apart from the JUCE code: Xlib's macros clash with JUCE's names.
#include "display/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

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
    static Display* const connection = [] {
        Display* display = XOpenDisplay (nullptr);
        if (display != nullptr)
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                XInternAtom (display, name, False);
        return display;
    }();
    (void) connection;
}

} // namespace headless
