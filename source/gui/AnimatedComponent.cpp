/*
 * Components that animate join one shared clock while visible and leave it when hidden or
 * destroyed; the clock's 16 ms timer runs only while it has members and steps each member on every
 * framesPerStep-th frame.
 */
#include "gui/AnimatedComponent.h"

#include <algorithm>

namespace grumvale
{

// Rounded to whole frames, at least one: the 33 ms slow step gives 2 frames, 32 ms in practice.
AnimatedComponent::AnimatedComponent (int stepIntervalMs)
    : framesPerStep (std::max (1, juce::roundToInt ((double) stepIntervalMs / AnimationClock::frameMs)))
{
    setInterceptsMouseClicks (false, false);
}

// Leaving here keeps the shared clock from stepping a destroyed component.
AnimatedComponent::~AnimatedComponent() { clock->leave (*this); }

void AnimatedComponent::visibilityChanged()
{
    if (isVisible())
        clock->join (*this);
    else
        clock->leave (*this);
}

bool AnimatedComponent::isAnimating() const { return clock->runs (*this); }

void AnimatedComponent::timerCallback()
{
    if (isShowing() && tick())
        repaint();
}

void AnimationClock::join (AnimatedComponent& component)
{
    if (! runs (component))
        members.push_back (&component);
    if (! isTimerRunning())
        startTimer (frameMs);
}

void AnimationClock::leave (AnimatedComponent& component)
{
    members.erase (std::remove (members.begin(), members.end(), &component), members.end());
    if (members.empty())
        stopTimer();
}

bool AnimationClock::runs (const AnimatedComponent& component) const
{
    return std::find (members.begin(), members.end(), &component) != members.end();
}

void AnimationClock::advanceFrame()
{
    ++frame;
    // By index: a step may hide a component, which leaves the list.
    for (size_t i = 0; i < members.size(); ++i)
        if (frame % (unsigned) members[i]->getFramesPerStep() == 0)
            members[i]->timerCallback();
}

} // namespace grumvale
