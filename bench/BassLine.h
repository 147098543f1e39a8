#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace benchmaterial
{

// Eight seconds of a plucked bass line, the same on both channels: notes from
// E1 to G2 at eighths and sixteenths, some plucked again on the same pitch,
// at two levels, each dying away as a string does. It keeps the octave
// shifters' note tracking busy the way playing does, which steady tones and
// noise do not.
juce::AudioBuffer<float> bassLine (double sampleRate, int numChannels);

} // namespace benchmaterial
