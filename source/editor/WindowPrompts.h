#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace grumvale
{

// How the window asks and tells the user: alert windows over the window,
// unless a test puts its own answers in. The parts that ask or report share
// one instance, so one replacement covers the whole window.
class WindowPrompts
{
public:
    explicit WindowPrompts (juce::Component& window);

    // Calls `replace` only once the user agreed to overwrite `file`.
    std::function<void (const juce::File& file, std::function<void()> replace)> confirmReplace;
    std::function<void (const juce::String& title, const juce::String& message)> reportProblem;

    // `whatWasLoaded` (a session, a preset) was saved by a later Grumvale.
    void reportNewerVersion (const juce::String& whatWasLoaded) const;
};

} // namespace grumvale
