#include "dsp/FastRubberBandPitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace grumvale
{

using RubberBand::RubberBandStretcher;

namespace
{
constexpr size_t maxStep = 2048;
} // namespace

//==============================================================================
void FastRubberBandPitchShifter::SampleRing::allocate (size_t capacity)
{
    storage.assign (capacity, 0.0f);
    clear();
}

void FastRubberBandPitchShifter::SampleRing::writeZeros (size_t count) noexcept
{
    count = std::min (count, space());
    for (size_t i = 0; i < count; ++i)
    {
        storage[writeIndex] = 0.0f;
        writeIndex = (writeIndex + 1) % storage.size();
    }
    held += count;
}

void FastRubberBandPitchShifter::SampleRing::write (const float* source, size_t count) noexcept
{
    count = std::min (count, space());
    for (size_t i = 0; i < count; ++i)
    {
        storage[writeIndex] = source[i];
        writeIndex = (writeIndex + 1) % storage.size();
    }
    held += count;
}

size_t FastRubberBandPitchShifter::SampleRing::read (float* destination, size_t count) noexcept
{
    count = std::min (count, held);
    for (size_t i = 0; i < count; ++i)
    {
        destination[i] = storage[readIndex];
        readIndex = (readIndex + 1) % storage.size();
    }
    held -= count;
    return count;
}

void FastRubberBandPitchShifter::SampleRing::discard (size_t count) noexcept
{
    count = std::min (count, held);
    readIndex = (readIndex + count) % storage.size();
    held -= count;
}

//==============================================================================
// The finer engine with its single short window keeps a bass tone's partials
// at their level whatever the note, where the faster engine loses up to 20 dB
// on some notes and not on others; formant preservation is left off, since an
// octave layer should carry the input's partials at half the frequency rather
// than the input's spectral envelope.
int FastRubberBandPitchShifter::optionsFor (int, int) noexcept
{
    return RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner
           | RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionThreadingNever;
}

// The stretcher sizes its window, and with it its delay, by the rate it is
// told, whatever the rate it really runs at: the delay is about 130 ms of the
// told rate. The fast quality tells it half the rate, which halves window and
// delay; a quarter shortens the delay by no more than a few milliseconds. The high quality tells it the true rate, but no more
// than 48 kHz or half the true rate, whichever is more: that keeps its delay
// at 88.2 and 96 kHz within the 70 ms these rates have always had.
int FastRubberBandPitchShifter::stretcherRateFor (int quality, int rate) noexcept
{
    if (quality == 0)
        return rate >= 32000 ? rate / 2 : rate;
    return std::min (rate, std::max (48000, rate / 2));
}

FastRubberBandPitchShifter::FastRubberBandPitchShifter (int rate, size_t channels, float ratio, int quality,
                                                        Calibration calibration)
    : sampleRate (rate), numChannels (channels), pitchRatio (ratio), options (optionsFor (quality, rate)),
      chunkSize (rate < 32000 ? 256 : rate <= 96000 ? 512 : 1024),
      latencyGuess (rate > 0 ? (size_t) ((double) rate * 0.02) : 0)
{
    if (rate < 1 || rate > 384000 || channels < 1 || channels > 32 || ! std::isfinite (ratio) || ratio <= 0.0f
        || ratio > 8.0f)
        throw std::invalid_argument ("Invalid parameters for FastRubberBandPitchShifter");

    try
    {
        stretcher = std::make_unique<RubberBandStretcher> ((size_t) stretcherRateFor (quality, rate), channels, options, 1.0, 1.0);
        if (stretcher == nullptr)
            throw std::runtime_error ("Failed to create RubberBandStretcher");
        stretcher->setPitchScale (pitchRatio);
    }
    catch (const std::exception&)
    {
        throw std::runtime_error ("RubberBandStretcher initialization failed");
    }

    scratch.assign (numChannels + 1, std::vector<float> (maxStep, 0.0f));  // the last: silence for a missing input channel
    inputPointers.assign (numChannels, nullptr);
    feedPointers.assign (numChannels, nullptr);
    outputPointers.assign (numChannels, nullptr);
    scratchPointers.assign (numChannels, nullptr);
    for (size_t c = 0; c < numChannels; ++c)
        scratchPointers[c] = scratch[c].data();

    cushion = longestHold();
    ringCapacity = cushion + chunkSize + 2 * maxStep;
    rings.resize (numChannels);
    for (auto& ring : rings)
        ring.allocate (ringCapacity);

    if (calibration == Calibration::measure)
        latency = deliveredDelayFor (rate, ratio, quality);

    reset();
}

FastRubberBandPitchShifter::FastRubberBandPitchShifter (int rate, size_t channels, float ratio, int quality)
    : FastRubberBandPitchShifter (rate, channels, ratio, quality, Calibration::measure)
{
}

// The delay depends only on the rate, the ratio and the options, and measuring
// it costs a few seconds of audio through the stretcher; each combination is
// measured once per process, on a mono instance. The lock covers only the
// lookup, so one instance measuring never holds up another.
int FastRubberBandPitchShifter::deliveredDelayFor (int rate, float ratio, int quality)
{
    static std::mutex mutex;
    static std::map<std::tuple<int, float, int>, int> measured;
    const auto key = std::make_tuple (rate, ratio, stretcherRateFor (quality, rate));

    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (const auto found = measured.find (key); found != measured.end())
            return found->second;
    }

    FastRubberBandPitchShifter probe (rate, 1, ratio, quality, Calibration::skip);
    const int delay = std::max (0, probe.measureDeliveredDelay());

    const std::lock_guard<std::mutex> lock (mutex);
    return measured.emplace (key, delay).first->second;
}

int FastRubberBandPitchShifter::measuredLatency (int rate, float ratio, int quality)
{
    return rate >= 1 && rate <= 384000 ? deliveredDelayFor (rate, ratio, quality) : 0;
}

FastRubberBandPitchShifter::~FastRubberBandPitchShifter() = default;

// Where a shifted bass note lands in the delivered stream: the energy
// centroids of smooth notes of a harmonic tone, in and out, measured on this
// very instance. The library's start delay describes its analysis frames, not
// where a note ends up; and where it ends up moves by a few milliseconds with
// how the note falls on the library's hop grid, so the notes start at
// staggered offsets and their delays are averaged.
int FastRubberBandPitchShifter::measureDeliveredDelay()
{
    constexpr double twoPi = 6.283185307179586;
    constexpr int numNotes = 8;
    const auto note = (size_t) (0.2 * sampleRate);
    const auto spacing = (size_t) (0.4 * sampleRate);
    const size_t stagger = 2 * chunkSize / numNotes + 1;
    const size_t total = numNotes * (spacing + stagger) + (size_t) latencyGuess + cushion + 2 * ringCapacity
                         + (size_t) (0.3 * sampleRate);

    std::vector<float> signal (total, 0.0f);
    std::vector<size_t> starts;
    for (size_t n = 0; n < (size_t) numNotes; ++n)
    {
        const size_t start = (size_t) (0.05 * sampleRate) + n * (spacing + stagger);
        starts.push_back (start);
        for (size_t i = 0; i < note; ++i)
        {
            const double t = (double) i / sampleRate;
            double tone = 0.0;
            for (int h = 1; h <= 4; ++h)
                tone += std::sin (twoPi * 110.0 * h * t) / h;
            signal[start + i] = (float) (0.4 * (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) note)) * tone);
        }
    }

    const auto centroid = [] (const std::vector<float>& x, size_t from, size_t to)
    {
        double weighted = 0.0, energy = 0.0;
        for (size_t i = from; i < std::min (to, x.size()); ++i)
        {
            weighted += (double) x[i] * x[i] * (double) i;
            energy += (double) x[i] * x[i];
        }
        return energy > 0.0 ? weighted / energy : (double) from;
    };

    std::vector<std::vector<float>> channels (numChannels, signal);
    std::vector<float*> block (numChannels);
    for (size_t start = 0; start < total; start += (size_t) maxBlockSize)
    {
        for (size_t c = 0; c < numChannels; ++c)
            block[c] = channels[c].data() + start;
        process (block.data(), block.data(), (int) std::min ((size_t) maxBlockSize, total - start));
    }

    // Each note comes out a cushion later, give or take the stretcher's own
    // delay, which is far shorter than the half second between notes.
    double sum = 0.0;
    for (size_t start : starts)
    {
        const size_t from = start + cushion > note / 2 ? start + cushion - note / 2 : 0;
        sum += centroid (channels[0], from, from + spacing) - centroid (signal, start, start + note);
    }
    return (int) std::lround (sum / numNotes);
}

void FastRubberBandPitchShifter::reset()
{
    stretcher->reset();
    stretcher->setPitchScale (pitchRatio);

    for (auto& buffer : scratch)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    for (auto& ring : rings)
        ring.clear();

    // What the stretcher still holds of the warm-up silence stands in for
    // part of the cushion, so the delay stays cushion plus the stretcher's own.
    const size_t held = warmUp();
    for (auto& ring : rings)
        ring.writeZeros (cushion - std::min (cushion, held));
    pendingDrop = held - std::min (cushion, held);
}

// The stretcher sets up its resampler (and allocates) on its first output;
// running it on silence does that now instead of on the audio thread. A
// reset afterwards would free it again. Returns how many samples of silence
// the stretcher has taken in but not yet given back.
size_t FastRubberBandPitchShifter::warmUp()
{
    const size_t length = stretcher->getStartDelay() + stretcher->getPreferredStartPad() + 2 * chunkSize;
    size_t held = 0;
    for (size_t fed = 0; fed < length; fed += chunkSize)
    {
        const size_t count = std::min (chunkSize, length - fed);
        held = held + count - std::min (held + count, feedSilence (count));
    }
    return held;
}

// The most the stretcher ever holds back of what it has been fed: fed in
// small steps, it holds the most just before it gives out a hop. A cushion as
// long never lets delivery run dry, whatever the host's block size, and a
// longer one would only add delay.
size_t FastRubberBandPitchShifter::longestHold()
{
    constexpr size_t step = 32;
    const size_t length = 2 * (stretcher->getStartDelay() + stretcher->getPreferredStartPad()) + 8 * chunkSize;
    size_t held = 0, longest = 0;
    for (size_t fed = 0; fed < length; fed += step)
    {
        held = held + step - std::min (held + step, feedSilence (step));
        longest = std::max (longest, held);
    }

    stretcher->reset();
    stretcher->setPitchScale (pitchRatio);
    return longest + step;
}

// Feeds silence and throws away all the stretcher gives back; returns how much that was.
size_t FastRubberBandPitchShifter::feedSilence (size_t count)
{
    for (size_t c = 0; c < numChannels; ++c)
        feedPointers[c] = scratch.back().data();
    stretcher->process (feedPointers.data(), count, false);

    size_t given = 0;
    for (int available = stretcher->available(); available > 0; available = stretcher->available())
    {
        const size_t got = stretcher->retrieve (scratchPointers.data(), std::min ((size_t) available, maxStep));
        given += got;
        if (got == 0)
            break;
    }

    for (auto& buffer : scratch)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    return given;
}

void FastRubberBandPitchShifter::process (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    if (inputs != nullptr && outputs == nullptr)
        return;

    if (inputs == nullptr || numSamples < 1 || numSamples > maxBlockSize || stretcher == nullptr)
    {
        if (outputs != nullptr && numSamples > 0)
            for (size_t c = 0; c < numChannels; ++c)
                if (outputs[c] != nullptr)
                    std::fill (outputs[c], outputs[c] + numSamples, 0.0f);
        return;
    }

    for (size_t c = 0; c < numChannels; ++c)
    {
        inputPointers[c] = inputs[c];
        outputPointers[c] = outputs[c];
    }

    for (int offset = 0; offset < numSamples; offset += (int) chunkSize)
        processChunk (offset, std::min ((int) chunkSize, numSamples - offset));
}

void FastRubberBandPitchShifter::processChunk (int offset, int length) noexcept
{
    try
    {
        for (int fed = 0; fed < length;)
        {
            int required = 0;
            try
            {
                required = (int) stretcher->getSamplesRequired();
            }
            catch (...)
            {
                required = std::min (length - fed, 512);
            }

            int count = std::min ({ length - fed, required, (int) maxStep });
            if (count < 1)
                count = std::min (length - fed, 64);

            for (size_t c = 0; c < numChannels; ++c)
                feedPointers[c] = inputPointers[c] != nullptr ? inputPointers[c] + offset + fed : scratch.back().data();

            try
            {
                stretcher->process (feedPointers.data(), (size_t) count, false);
            }
            catch (...)
            {
            }
            fed += count;

            drain();
        }
    }
    catch (...)
    {
        for (size_t c = 0; c < numChannels; ++c)
            if (outputPointers[c] != nullptr)
                std::fill (outputPointers[c] + offset, outputPointers[c] + offset + length, 0.0f);
        return;
    }

    // All of the chunk's input is in the stretcher before any output is
    // written, so processing in place is safe.
    const size_t missing = (size_t) length - std::min ((size_t) length, rings[0].size());
    for (size_t c = 0; c < numChannels; ++c)
    {
        if (outputPointers[c] == nullptr)
        {
            rings[c].discard ((size_t) length);
            continue;
        }
        const size_t got = rings[c].read (outputPointers[c] + offset, (size_t) length);
        std::fill (outputPointers[c] + offset + got, outputPointers[c] + offset + length, 0.0f);
    }
    pendingDrop += missing;
}

void FastRubberBandPitchShifter::drain() noexcept
{
    int available = 0;
    try
    {
        available = stretcher->available();
    }
    catch (...)
    {
        return;
    }
    if (available < 1)
        return;

    const size_t take = std::min ({ (size_t) available, rings[0].space() + pendingDrop, maxStep });
    if (take == 0)
        return;

    size_t got = 0;
    try
    {
        got = stretcher->retrieve (scratchPointers.data(), take);
    }
    catch (...)
    {
        return;
    }

    // After an underrun the late samples are dropped, so the delay stays put.
    const size_t dropped = std::min (got, pendingDrop);
    pendingDrop -= dropped;
    for (size_t c = 0; c < numChannels; ++c)
        rings[c].write (scratch[c].data() + dropped, got - dropped);
}

} // namespace grumvale
