#pragma once

#include "editor/WindowPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace grumvale
{

// The manual, which ships inside the plug-in: a browser cannot read it there,
// so it is written out to Grumvale's cache folder and opened from that copy.
class UserManual
{
public:
    explicit UserManual (WindowPrompts&);

    // Where the manual is written: $XDG_CACHE_HOME/Grumvale, or ~/.cache/Grumvale.
    static juce::File cacheFolder();

    // Writes the manual and gives its address (at its troubleshooting section
    // if asked); a failure says why.
    static juce::Result write (bool troubleshooting, juce::URL& address);

    // Writes the manual and opens it in the browser, or says what failed.
    void open (bool troubleshooting);

private:
    WindowPrompts& prompts;
};

} // namespace grumvale
