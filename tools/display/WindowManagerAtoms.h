#pragma once

// For programs that open windows on a display without a window manager (Xvfb
// in tests and benchmarks): makes the window manager's atoms that JUCE would
// otherwise pass as 0. Call it before JUCE first talks to the display.
namespace headless
{
void makeWindowManagerAtoms();
}
