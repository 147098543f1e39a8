// Writes the window's artwork as PNG pictures, at 100 % and 200 %:
//   grumvale-artwork OUTPUT-FOLDER [PAGE]
#include "gui/ArtworkComposite.h"
#include "gui/WindowLayout.h"
#include "resources/Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::Image popupOverWindow (const juce::Image& window, float scale)
{
    juce::Image picture = window.createCopy();
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));
    grumvale::artwork::paintPopupPanel (g);
    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: grumvale-artwork OUTPUT-FOLDER [PAGE]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const int page = argc == 3 ? juce::String (argv[2]).getIntValue() : 1;

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::SharedResourcePointer<grumvale::EmbeddedFont> face;
    grumvale::ArtworkComposite composite (*face);

    for (const int percent : { 100, 200 })
    {
        const float scale = (float) percent / 100.0f;
        const auto& window = composite.imageFor (page, scale);
        const auto suffix = "-" + juce::String (percent) + ".png";

        for (const auto& [name, image] : { std::pair { juce::String ("artwork"), window },
                                           std::pair { juce::String ("artwork-popup"), popupOverWindow (window, scale) } })
        {
            const auto file = folder.getChildFile (name + suffix);
            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                return 1;
            }
            std::cout << "wrote " << file.getFullPathName() << "\n";
        }
    }
    return 0;
}
