#pragma once

namespace grumvale
{

// A linear ramp towards a target over a set number of samples. A new ramp
// length applies to the next ramp started and never moves the current value,
// so a glide change cannot jump a playing voice.
class GlideRamp
{
public:
    void setRampLength (int samples) noexcept { rampLength = samples > 0 ? samples : 0; }
    int getRampLength() const noexcept { return rampLength; }

    // Jumps to a value and stops any ramp.
    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = rampLength;

        if (countdown == 0)
            current = target;
        else
            step = (target - current) / (float) countdown;
    }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    float getCurrentValue() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    bool isRamping() const noexcept { return countdown > 0; }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int countdown = 0;
    int rampLength = 0;
};

} // namespace grumvale
