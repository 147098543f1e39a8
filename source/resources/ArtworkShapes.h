#pragma once

#include "resources/EmbeddedFont.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Drawing pieces the artwork's layers share: the palette, the hexagonal
// engine tiles and the small icons and captions drawn on them.
namespace grumvale::artwork
{

namespace palette
{
inline const juce::Colour panelTop { 0xff34363b };
inline const juce::Colour panelBottom { 0xff1c1d20 };
inline const juce::Colour well { 0xff0b0c0e };
inline const juce::Colour wellEdge { 0xff3c3f45 };
inline const juce::Colour tileTop { 0xfffdfdfc };
inline const juce::Colour tileBottom { 0xffe6e6e3 };
inline const juce::Colour knobWell { 0xff050505 };
inline const juce::Colour knobTrack { 0xff2c2c2e };
inline const juce::Colour ink { 0xff141414 };
inline const juce::Colour inkSoft { 0xff4a4a4a };
inline const juce::Colour light { 0xffffffff };
} // namespace palette

// The pointy-topped hexagon of engine tile 0..4 (Bass Stack, Sub Engine, then
// the three lower tiles): centred on its gear button's column, on a honeycomb
// whose pitch is the lower tiles' spacing.
struct Tile
{
    juce::Point<float> centre;
    float radius;

    juce::Path outline (float cornerRadius) const;
};

Tile tile (int index);

void drawGear (juce::Graphics&, juce::Point<float> centre, float radius, juce::Colour);

// The maker's mark, in white: a hexagon, as the engine tiles, holding a wave
// that falls an octave at each half cycle. Its strokes are sized for a radius
// of about 19; draw it through a transform to make it larger.
void drawMark (juce::Graphics&, juce::Point<float> centre, float radius);

// Text in the design face, placed in an area of the window.
void drawText (juce::Graphics&, const EmbeddedFont&, const juce::String&, juce::Rectangle<float> area, float height,
               float kerning, juce::Justification, juce::Colour);

// The knob captions of one tile: knobs in the order character, mix, in, out.
// Upper tiles caption their character and mix knobs below and their in and out
// knobs beside; lower tiles the other way round.
void drawKnobCaptions (juce::Graphics&, const EmbeddedFont&, int tileIndex,
                       const std::array<juce::String, 4>& captions);

// A tile's title under its gear, on one or two lines.
void drawTileTitle (juce::Graphics&, const EmbeddedFont&, int tileIndex, const juce::String& title);

} // namespace grumvale::artwork
