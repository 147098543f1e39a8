#pragma once

// For programs that open windows on a display without a window manager (Xvfb
// in tests and benchmarks): makes the window manager's atoms that JUCE would
// otherwise pass as 0. Call it before JUCE first talks to the display.
namespace headless
{
void makeWindowManagerAtoms();

struct WindowSize
{
    int width = 0, height = 0;
};

// The largest mapped top-level window of a process (by its _NET_WM_PID), or
// an empty size while it shows none.
WindowSize largestWindowOf (int processId);

// Asks every top-level window of a process to close, as a window manager's
// close button does (WM_DELETE_WINDOW); returns how many were asked.
int askWindowsToClose (int processId);
} // namespace headless
