#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace grumvale
{

class AnimationClock;

// How often the window's slower displays step: the meters, the value labels
// and the feed that hands them their values.
inline constexpr int slowStepMs = 33;

// A component that animates and costs nothing while it cannot be seen: it
// steps only while it is visible, a step does nothing while it is not showing
// (a hidden parent, a minimised window), and a step repaints only when it
// changed the drawing. It takes no mouse input.
class AnimatedComponent : public juce::Component
{
public:
    ~AnimatedComponent() override;

    // One step, as the clock runs it.
    void timerCallback();

    // One animation step: takes in what the component shows and tells whether
    // its drawing changed.
    virtual bool tick() = 0;

    bool isAnimating() const;
    int getFramesPerStep() const noexcept { return framesPerStep; }

protected:
    explicit AnimatedComponent (int stepIntervalMs);

    void visibilityChanged() override;

private:
    const int framesPerStep;
    juce::SharedResourcePointer<AnimationClock> clock;
};

// One timer for every animated component of the process: each steps on every
// n-th frame of it, so a window full of displays wakes the message thread
// once a frame rather than once for each display.
class AnimationClock : private juce::Timer
{
public:
    static constexpr int frameMs = 16;

    void join (AnimatedComponent&);
    void leave (AnimatedComponent&);
    bool runs (const AnimatedComponent&) const;

    // One frame: steps the members whose turn it is.
    void advanceFrame();

private:
    void timerCallback() override { advanceFrame(); }

    std::vector<AnimatedComponent*> members;
    unsigned frame = 0;
};

} // namespace grumvale
