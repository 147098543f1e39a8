#include "gui/AnimatedComponent.h"

namespace grumvale
{

AnimatedComponent::AnimatedComponent (int timerIntervalMs)
    : intervalMs (timerIntervalMs)
{
    setInterceptsMouseClicks (false, false);
}

void AnimatedComponent::visibilityChanged()
{
    if (isVisible())
        startTimer (intervalMs);
    else
        stopTimer();
}

void AnimatedComponent::timerCallback()
{
    if (isShowing() && tick())
        repaint();
}

} // namespace grumvale
