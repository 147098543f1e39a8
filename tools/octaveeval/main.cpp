// grumvale-octaveeval: plays bass material through the Bass Stack at 48 kHz,
// for each quality and octave choice, and reports how faithfully the layers
// follow it: corpus evenness on General MIDI basses, re-plucks, dyads and
// single tones, pitch movement, noise, anti-phase stereo and the latency.
// Flags choose sections; without any, all of them run.

#include "octaveeval/Evaluation.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <stdexcept>

namespace
{
struct Section
{
    const char* flag;
    void (*report) (const octaveeval::Options&);
};

const Section sections[] = { { "--corpus", octaveeval::reportCorpus },  { "--replucks", octaveeval::reportReplucks },
                             { "--dyads", octaveeval::reportDyads },    { "--pitch", octaveeval::reportPitchMovement },
                             { "--noise", octaveeval::reportNoise },    { "--antiphase", octaveeval::reportAntiPhase },
                             { "--latency", octaveeval::reportLatency } };

int run (const juce::ArgumentList& args)
{
    octaveeval::Options options;
    options.soundfont = args.containsOption ("--soundfont") ? args.getFileForOption ("--soundfont")
                                                            : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    options.verbose = args.containsOption ("--verbose");
    if (args.containsOption ("--block"))
        options.blockSize = args.getValueForOption ("--block").getIntValue();
    if (options.blockSize < 1 || options.blockSize > 8192)
    {
        std::cerr << "grumvale-octaveeval: --block takes 1 to 8192 samples" << std::endl;
        return 2;
    }

    bool any = false;
    for (const auto& s : sections)
        any = any || args.containsOption (s.flag);

    std::cout << "The Bass Stack alone at mix 100, blocks of " << options.blockSize
              << ", 48 kHz unless a section says otherwise" << std::endl;
    try
    {
        for (const auto& s : sections)
            if (! any || args.containsOption (s.flag))
                s.report (options);
    }
    catch (const std::exception& e)
    {
        std::cerr << "grumvale-octaveeval: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    return run (juce::ArgumentList (argc, argv));
}
