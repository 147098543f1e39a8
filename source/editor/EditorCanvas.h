#pragma once

#include "gui/ArtworkComposite.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace grumvale
{

// The window's 960 x 600 logical surface: it paints the artwork of the
// current page behind every control, and the editor scales it as a whole.
class EditorCanvas : public juce::Component
{
public:
    explicit EditorCanvas (const EmbeddedFont& face)
        : artwork (face)
    {
        setOpaque (true);
    }

    void setPage (int newPage)
    {
        if (newPage != page)
        {
            page = newPage;
            repaint();
        }
    }

    void paint (juce::Graphics& g) override { artwork.draw (g, page); }

private:
    ArtworkComposite artwork;
    int page = 1;
};

} // namespace grumvale
