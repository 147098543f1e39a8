#pragma once

#include "render/RenderOptions.h"

// A preset file read strictly. The window repairs what it can (it skips
// unknown and repeated IDs, keeps defaults for values that are not numbers and
// clamps the rest); a render asked for from a preset refuses all of that with
// the reason, so that it never renders settings other than the ones written.
// The result holds every parameter in table order: those the preset does not
// name at their defaults (or at the value they had before they existed), as
// loading it in the window gives. A preset from a later Grumvale is rendered
// when everything in it is known; a refusal of one says where it came from.
std::optional<std::vector<RenderOptions::ParameterSetting>> readPresetSettings (const juce::File&,
                                                                                juce::String& whyNot);
