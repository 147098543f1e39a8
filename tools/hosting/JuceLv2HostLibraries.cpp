// Lilv, Serd, Sord and Sratom as JUCE bundles them for its LV2 host: C sources
// that need a compilation of their own.
#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
