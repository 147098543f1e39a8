#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Test signals and checks shared by the test binaries.
namespace testsignals
{

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency, double sampleRate,
                               float amplitude = 0.5f);

juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude, juce::int64 seed = 1);

bool allFinite (const juce::AudioBuffer<float>& buffer);

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// The signal delayed by `samples`, silence before it, as long as the original.
juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& source, int samples);

// Copies samples [start, start + length) of every channel.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& source, int start, int length);

} // namespace testsignals
