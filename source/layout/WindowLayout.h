#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>

// Where everything sits in the window, in its 960 x 600 logical pixels. The
// editor places its controls from these tables and the artwork draws its
// wells, tiles and captions around the same numbers, so the two cannot drift.
namespace grumvale::layout
{

struct Box
{
    int x, y, width, height;

    juce::Rectangle<int> rect() const { return { x, y, width, height }; }
    juce::Rectangle<float> rectF() const { return rect().toFloat(); }
    juce::Point<float> centre() const { return rectF().getCentre(); }
};

inline constexpr int windowWidth = 960;
inline constexpr int windowHeight = 600;

enum class LabelSide
{
    left,
    centred,
    right
};

struct KnobPlace
{
    std::string_view parameterId;
    Box knob;
    Box valueLabel;
    LabelSide labelJustification;
    std::string_view suffix;
};

inline constexpr int knobSize = 42;
inline constexpr int knobLabelWidth = 77;
inline constexpr int knobLabelHeight = 13;

constexpr KnobPlace knobAt (std::string_view id, int kx, int ky, int lx, int ly, LabelSide side,
                            std::string_view suffix)
{
    return { id, { kx, ky, knobSize, knobSize }, { lx, ly, knobLabelWidth, knobLabelHeight }, side, suffix };
}

// The twenty engine knobs: four per engine tile, in the editor's index order.
inline constexpr std::array<KnobPlace, 20> knobs { {
    knobAt ("bassStackIn", 134, 294, 53, 295, LabelSide::right, " dB"),
    knobAt ("bassStackOut", 189, 294, 235, 295, LabelSide::left, " dB"),
    knobAt ("bassStackMix", 217, 248, 199, 217, LabelSide::centred, " %"),
    knobAt ("bassStackOct", 107, 248, 89, 217, LabelSide::centred, ""),
    knobAt ("subEngineIn", 729, 294, 648, 295, LabelSide::right, " dB"),
    knobAt ("subEngineOut", 784, 294, 830, 295, LabelSide::left, " dB"),
    knobAt ("subEngineMix", 812, 248, 794, 217, LabelSide::centred, " %"),
    knobAt ("subEngineSpd", 702, 248, 684, 217, LabelSide::centred, " ms"),
    knobAt ("wobblerIn", 206, 428, 188, 488, LabelSide::centred, " dB"),
    knobAt ("wobblerOut", 316, 428, 298, 488, LabelSide::centred, " dB"),
    knobAt ("wobblerMix", 288, 382, 334, 384, LabelSide::left, " %"),
    knobAt ("wobblerRate", 233, 382, 152, 384, LabelSide::right, " Hz"),
    knobAt ("rumblerIn", 404, 428, 387, 488, LabelSide::centred, " dB"),
    knobAt ("rumblerOut", 514, 428, 497, 488, LabelSide::centred, " dB"),
    knobAt ("rumblerMix", 487, 382, 533, 370, LabelSide::left, " %"),
    knobAt ("rumblerRate", 432, 382, 351, 370, LabelSide::right, " Hz"),
    knobAt ("shakerIn", 602, 428, 585, 488, LabelSide::centred, " dB"),
    knobAt ("shakerOut", 713, 428, 695, 488, LabelSide::centred, " dB"),
    knobAt ("shakerMix", 685, 382, 731, 384, LabelSide::left, " %"),
    knobAt ("shakerRate", 630, 382, 549, 384, LabelSide::right, " Hz"),
} };

// Each engine tile's four knobs, by their role in the tile.
struct TileKnobs
{
    int in, out, mix, character; // character: Oct, Spd or Rate
};

inline constexpr std::array<TileKnobs, 5> tileKnobs { {
    { 0, 1, 2, 3 },     // Bass Stack
    { 4, 5, 6, 7 },     // Sub Engine
    { 8, 9, 10, 11 },   // Wobbler (and the left tile of every page)
    { 12, 13, 14, 15 }, // Rumbler (middle)
    { 16, 17, 18, 19 }, // Shaker (right)
} };

// Engine visualizers, in tile order.
inline constexpr std::array<Box, 5> visualizers { {
    { 156, 227, 54, 54 },
    { 751, 227, 54, 54 },
    { 255, 432, 54, 54 },
    { 453, 432, 54, 54 },
    { 651, 432, 54, 54 },
} };

// Gear buttons, in tile order.
inline constexpr std::array<Box, 5> gearButtons { {
    { 176, 159, 14, 14 },
    { 771, 159, 14, 14 },
    { 275, 332, 14, 14 },
    { 473, 332, 14, 14 },
    { 671, 332, 14, 14 },
} };

inline constexpr Box burgerButton { 300, 8, 30, 30 };
inline constexpr Box saveButton { 330, 8, 30, 30 };
inline constexpr Box presetBox { 360, 8, 240, 30 };
inline constexpr Box previousButton { 624, 8, 30, 30 };
inline constexpr Box nextButton { 666, 8, 30, 30 };

// Input left, input right, output left, output right.
inline constexpr std::array<Box, 4> meters { {
    { 33, 60, 27, 252 },
    { 48, 60, 27, 252 },
    { 900, 60, 27, 252 },
    { 915, 60, 27, 252 },
} };
inline constexpr float meterSegmentWidth = 10.15f;

inline constexpr Box spectrumDisplay { 325, 183, 311, 103 };

// Input, mix, output.
inline constexpr std::array<Box, 3> levelSliders { {
    { 124, 563, 155, 10 },
    { 402, 563, 155, 10 },
    { 681, 563, 155, 10 },
} };
inline constexpr std::array<Box, 3> levelLabels { {
    { 124, 548, 155, 12 },
    { 402, 548, 155, 12 },
    { 681, 548, 155, 12 },
} };

inline constexpr Box monoFreqField { 8, 390, 90, 25 };
inline constexpr Box qualityButton { 8, 458, 90, 25 };
inline constexpr Box phaseButton { 8, 526, 90, 25 };
inline constexpr Box oversampleButton { 861, 390, 90, 25 };
inline constexpr Box analogButton { 861, 458, 90, 25 };
inline constexpr Box bypassButton { 861, 526, 90, 25 };

// The engine settings popup's panel and the close mark on it.
inline constexpr Box popupPanel { 106, 61, 748, 429 };
inline constexpr Box popupCloseButton { 810, 74, 25, 25 };
inline constexpr Box popupTitle { 337, 77, 287, 30 };

} // namespace grumvale::layout
