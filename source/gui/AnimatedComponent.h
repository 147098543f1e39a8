#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace grumvale
{

// A component that animates on a timer of its own and costs nothing while it
// cannot be seen: the timer runs only while the component is visible, a step
// does nothing while it is not showing (a hidden parent, a minimised window),
// and a step repaints only when it changed the drawing. It takes no mouse input.
class AnimatedComponent : public juce::Component, public juce::Timer
{
public:
    void timerCallback() override;

    // One animation step: takes in what the component shows and tells whether
    // its drawing changed.
    virtual bool tick() = 0;

protected:
    explicit AnimatedComponent (int timerIntervalMs);

    void visibilityChanged() override;

private:
    const int intervalMs;
};

} // namespace grumvale
