/*
 * Checks that every holder of the shared embedded font gets one decoded typeface, and that
 * withHeight returns a font on that typeface with the requested height and extra kerning.
 */
#include "resources/EmbeddedFont.h"

#include <gtest/gtest.h>

TEST (EmbeddedFont, DecodesTheDesignFaceOnceForEveryHolder)
{
    juce::SharedResourcePointer<grumvale::EmbeddedFont> first, second;

    ASSERT_NE (first->typeface(), nullptr);
    EXPECT_EQ (first->typeface()->getName(), "DM Sans");
    EXPECT_EQ (first->typeface().get(), second->typeface().get());

    const auto font = first->withHeight (14.0f, 0.1f);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
    EXPECT_EQ (font.getTypefacePtr().get(), first->typeface().get());
    EXPECT_GT (font.getStringWidthFloat ("Grumvale"), 30.0f);
}
