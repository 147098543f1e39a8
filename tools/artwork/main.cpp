// Writes pictures of the window at 100 % and 200 %: its artwork alone, with
// the settings popup's panel, and the whole window playing a bass line.
//   grumvale-artwork OUTPUT-FOLDER [PAGE]
#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "gui/AnimatedComponent.h"
#include "gui/ArtworkComposite.h"
#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Deletes any old file first, because a FileOutputStream on an existing file writes after its
// current end. False if the stream could not open or the PNG could not be encoded.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::Image popupOverWindow (const juce::Image& window, float scale)
{
    // Paints on a copy, so the plain artwork image passed in stays usable for its own picture.
    juce::Image picture = window.createCopy();
    juce::Graphics g (picture);
    // The panel is painted in 100 % coordinates; at 200 % the scale maps a point at (10, 10) to
    // (20, 20).
    g.addTransform (juce::AffineTransform::scale (scale));
    grumvale::artwork::paintPopupPanel (g);
    return picture;
}

// A few seconds of a plucked low A with its harmonics, through the engines a
// typical session would use, so the meters, the spectrum and the emblems move.
void playBassNote (grumvale::GrumvaleAudioProcessor& processor)
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;
    for (const auto& [id, value] :
         { std::pair { "bassStackMix", 60.0f }, std::pair { "subEngineMix", 45.0f }, std::pair { "shakerMix", 40.0f },
           std::pair { "rumblerMix", 25.0f }, std::pair { "wobblerMix", 20.0f }, std::pair { "bassStackOct", 2.0f } })
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Values are given in each parameter's own units and converted to the 0 to 1 range that
        // setValueNotifyingHost takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // (int) (3 * 44100) = 132300 samples, run as 259 blocks of 512; the last starts at 132096, so
    // a little more than 3 s is played.
    for (int start = 0; start < (int) (3.0 * rate); start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            // The time wraps every 0.75 s, giving four plucks of A1 (55 Hz). Harmonic h is scaled
            // by 1/h and decays as exp(-(1.5 + h) t), so the fundamental falls to about 0.15 of
            // its start by the next pluck.
            const double t = std::fmod ((start + i) / rate, 0.75);
            double value = 0.0;
            for (int harmonic = 1; harmonic <= 8; ++harmonic)
                value += std::sin (juce::MathConstants<double>::twoPi * 55.0 * harmonic * t) / harmonic
                         * std::exp (-t * (1.5 + harmonic));
            buffer.setSample (0, i, (float) (0.4 * value));
            // The right channel is 0.9 of the left (0.36 / 0.4).
            buffer.setSample (1, i, (float) (0.36 * value));
        }
        processor.processBlock (buffer, midi);
    }
}

juce::Image windowPicture (grumvale::GrumvaleAudioProcessorEditor& editor, float scale)
{
    // Let every display take in what the audio left, as its timers would.
    for (int tick = 0; tick < 4; ++tick)
    {
        // Calls the editor's timer and each directly animated child of the canvas itself, four
        // times, instead of waiting for real timers.
        editor.timerCallback();
        for (auto* child : editor.getCanvas().getChildren())
            if (auto* animated = dynamic_cast<grumvale::AnimatedComponent*> (child))
                animated->tick();
    }
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

// The window with the Wobbler's settings open.
juce::Image settingsPicture (grumvale::GrumvaleAudioProcessorEditor& editor, float scale)
{
    editor.getPopup().showModule (0);
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    // The popup is closed again because the loop runs twice. Without this, the 200 % window
    // picture would show the panel left open at 100 %.
    editor.getPopup().closePopup();
    return picture;
}
} // namespace

int main (int argc, char** argv)
{
    // Exits with 2 for wrong usage and 1 when a folder or file cannot be made.
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: grumvale-artwork OUTPUT-FOLDER [PAGE]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Without a page argument the first page is drawn.
    const int page = argc == 3 ? juce::String (argv[2]).getIntValue() : 1;

    // A folder that already exists counts as created.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::SharedResourcePointer<grumvale::EmbeddedFont> face;
    // The font is declared before the composite that is built from it, so it outlives the
    // composite.
    grumvale::ArtworkComposite composite (*face);

    grumvale::GrumvaleAudioProcessor processor;
    // The processor is played before the editor is made, so the displays start from the audio
    // already processed.
    playBassNote (processor);
    processor.getPresetManager().setPresetFolder (folder.getChildFile ("presets"));
    grumvale::GrumvaleAudioProcessorEditor editor (processor);

    for (const int percent : { 100, 200 })
    {
        const float scale = (float) percent / 100.0f;
        const auto& window = composite.imageFor (page, scale);
        const auto suffix = "-" + juce::String (percent) + ".png";

        // All four images are made while this list is built, before any is written; that puts
        // windowPicture before settingsPicture at each scale.
        for (const auto& [name, image] :
             { std::pair { juce::String ("artwork"), window },
               std::pair { juce::String ("artwork-popup"), popupOverWindow (window, scale) },
               std::pair { juce::String ("window"), windowPicture (editor, scale) },
               std::pair { juce::String ("window-settings"), settingsPicture (editor, scale) } })
        {
            // Files are named like "window-settings-200.png".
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
