// Writes the standalone application's icon as a square PNG, for the package.
//   grumvale-icon OUTPUT.png SIZE
// It draws into a software image and needs no display, so the build can run it.
#include "resources/Artwork.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

int main (int argc, char** argv)
{
    const int size = argc == 3 ? juce::String (argv[2]).getIntValue() : 0;
    if (size < 16 || size > 1024)
    {
        std::cerr << "usage: grumvale-icon OUTPUT.png SIZE (16 to 1024)\n";
        return 2;
    }

    juce::Image icon (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    {
        juce::Graphics g (icon);
        grumvale::artwork::paintIcon (g, (float) size);
    }

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (icon, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
