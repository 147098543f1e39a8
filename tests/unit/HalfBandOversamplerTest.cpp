/*
 * Checks that grumvale::HalfBandOversampler gives the same latency, the same raised-rate samples
 * and the same downsampled samples as juce::dsp::Oversampling with equiripple half-band FIR
 * filters, at orders 1 to 3. For each order, one instance of each is prepared for 512-sample
 * blocks. Both are then fed the same run of noise blocks in order, so filter state carries over
 * from one block to the next.
 */
#include "dsp/HalfBandOversampler.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

// The plug-in's oversampler computes what JUCE's highest-quality FIR
// oversampler computes, faster: the same samples at the raised rate, the same
// samples back down, the same latency, for blocks of any length up to the
// prepared one.
TEST (HalfBandOversampler, MatchesJucesEquirippleFirOversamplerSampleForSample)
{
    constexpr int maximumBlock = 512;

    // In juce::dsp::Oversampling the factor is two to the order, so these cases raise the rate 2,
    // 4 and 8 times.
    for (int order : { 1, 2, 3 })
    {
        SCOPED_TRACE ("order " + std::to_string (order));
        grumvale::HalfBandOversampler ours (2, order, maximumBlock);
        juce::dsp::Oversampling<float> theirs (2, (size_t) order,
                                               juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true);
        theirs.initProcessing (maximumBlock);
        EXPECT_FLOAT_EQ (ours.getLatencyInSamples(), theirs.getLatencyInSamples());

        int seed = 1;
        // Full blocks, an odd length and a single sample are mixed in, so both sides must handle
        // partial blocks while keeping their state across calls.
        for (int length : { 512, 37, 1, 300, 512, 512 })
        {
            // The pre-increment gives every block a new seed (2 through 7), so no two blocks carry
            // the same noise.
            const auto input = testsignals::noise (2, length, 0.8f, ++seed);
            // Both oversamplers downsample back into the block they were given, so each side gets
            // its own copy of the input.
            auto ourBlock = input, theirBlock = input;
            juce::dsp::AudioBlock<float> ourPiece (ourBlock), theirPiece (theirBlock);

            const auto ourUp = ours.processSamplesUp (ourPiece);
            const auto theirUp = theirs.processSamplesUp (theirPiece);
            ASSERT_EQ (ourUp.getNumSamples(), theirUp.getNumSamples());
            float largestUp = 0.0f;
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < ourUp.getNumSamples(); ++i)
                    largestUp = std::max (largestUp, std::abs (ourUp.getSample ((int) ch, (int) i)
                                                               - theirUp.getSample ((int) ch, (int) i)));
            EXPECT_LT (largestUp, 1e-5f) << length << " samples";

            ours.processSamplesDown (ourPiece);
            theirs.processSamplesDown (theirPiece);
            // processSamplesDown writes through the pieces into ourBlock and theirBlock, so the
            // round trip is compared there.
            EXPECT_LT (testsignals::maxAbsDifference (ourBlock, theirBlock), 1e-5f) << length << " samples";
        }
    }
}
