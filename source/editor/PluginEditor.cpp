/*
 * The plugin window. A canvas at design size is scaled to the window by a transform and holds
 * every control group, the settings popup and the prompts. A timer polls each tick for the page
 * parameter, the global displays, the preset name and the processor's state notices. The meters
 * are fed on every second tick. While the popup is open, every other canvas child is hidden and
 * page rules wait until it closes. Bulk changes from the main menu close the popup and refresh
 * everything, while a preset load refreshes without closing it.
 */
#include "editor/PluginEditor.h"

#include "editor/ParameterAccess.h"
#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

namespace grumvale
{

GrumvaleAudioProcessorEditor::GrumvaleAudioProcessorEditor (GrumvaleAudioProcessor& p)
    : AudioProcessorEditor (p),
      processor (p),
      canvas (*designFace),
      prompts (*this),
      userManual (prompts),
      presetBar (canvas, p.getPresetManager(), p.getEditHistory(), prompts, [this] { refreshAfterPresetLoad(); }),
      gearButtons (canvas, [this] (int slot) { popup.showModule (slot); }),
      levelStrip (canvas, p.parameters, *designFace),
      engineKnobs (canvas, p.parameters),
      globalControls (canvas, p.parameters),
      signalDisplays (canvas, p),
      popup (p.parameters, [this] (bool open) { open ? hideMainControls() : showMainControls(); }),
      mainMenu (p, presetBar, userManual, [this] { refreshEverything(); })
{
    setOpaque (true);
    addAndMakeVisible (canvas);
    canvas.setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    // The preset bar owns the menu button, and clicking it opens MainMenu anchored at that button.
    presetBar.getMenuButton().onClick = [this] { mainMenu.show(); };

    popup.setComponentID ("popup");
    // Added hidden. It covers the whole design-size canvas, so it scales along with everything
    // else.
    canvas.addChildComponent (popup);
    popup.setBounds (0, 0, layout::windowWidth, layout::windowHeight);

    // Brings the canvas to the page held by the pageNum parameter before the window appears.
    followPage();

    const float scale = processor.getEditorScale();
    setResizable (true, true);
    setWantsKeyboardFocus (true);
    // Limits are the design size times the minimum and maximum scale. The fixed aspect ratio keeps
    // both sides scaled alike, and the starting size comes from the saved scale.
    setResizeLimits (juce::roundToInt (layout::windowWidth * GrumvaleAudioProcessor::minEditorScale),
                     juce::roundToInt (layout::windowHeight * GrumvaleAudioProcessor::minEditorScale),
                     juce::roundToInt (layout::windowWidth * GrumvaleAudioProcessor::maxEditorScale),
                     juce::roundToInt (layout::windowHeight * GrumvaleAudioProcessor::maxEditorScale));
    getConstrainer()->setFixedAspectRatio ((double) layout::windowWidth / layout::windowHeight);
    setSize (juce::roundToInt (layout::windowWidth * scale), juce::roundToInt (layout::windowHeight * scale));

    startTimer (slowStepMs);
}

// Only seen where a host gives the window a shape other than the design's.
void GrumvaleAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

void GrumvaleAudioProcessorEditor::resized()
{
    // The smaller ratio keeps the whole canvas inside the window. A window 1.5 times the design
    // width and 1.2 times its height gets a scale of 1.2. A zero-size window gives 0, which is not
    // saved.
    const float scale = std::min ((float) getWidth() / (float) layout::windowWidth,
                                  (float) getHeight() / (float) layout::windowHeight);
    canvas.setBounds (0, 0, layout::windowWidth, layout::windowHeight);
    canvas.setTransform (juce::AffineTransform::scale (scale));
    if (scale > 0.0f)
        processor.setEditorScale (scale);
}

void GrumvaleAudioProcessorEditor::timerCallback()
{
    // meterTick alternates, so the signal displays are fed at half the timer's rate.
    if (meterTick)
        signalDisplays.feed();
    meterTick = ! meterTick;

    followPage();
    refreshGlobalDisplays();
    // The name is left alone while the preset list is open.
    if (! presetBar.isListOpen())
        presetBar.showPresetName();

    if (processor.takeUnreadableStateNotice())
        prompts.reportProblem ("Session Not Restored",
                               "The host gave Grumvale saved settings it cannot read, so the defaults are in force. "
                               "The manual's troubleshooting section says more.");
    if (processor.takeNewerStateNotice())
        prompts.reportNewerVersion ("This session");
}

bool GrumvaleAudioProcessorEditor::keyPressed (const juce::KeyPress& key) { return mainMenu.keyPressed (key); }

void GrumvaleAudioProcessorEditor::followPage()
{
    // Nothing happens unless the page changed. With the popup open, the page rules are put off
    // until showMainControls.
    const int page = artwork::pageToShow (plainValueOf (processor.parameters, "pageNum"));
    if (page == shownPage)
        return;

    shownPage = page;
    canvas.setPage (page);
    if (! popup.isOpen())
        applyPageRules();
}

void GrumvaleAudioProcessorEditor::applyPageRules()
{
    // The bottom row's knobs and displays show only on pages where pageShowsModules holds.
    engineKnobs.showBottomRow (pageShowsModules());
    signalDisplays.showBottomRow (pageShowsModules());
}

void GrumvaleAudioProcessorEditor::refreshGlobalDisplays()
{
    levelStrip.refresh();
    globalControls.refresh();
}

void GrumvaleAudioProcessorEditor::hideMainControls()
{
    // Every other child is hidden, including ones the page rules had already hidden.
    for (auto* child : canvas.getChildren())
        if (child != &popup)
            child->setVisible (false);
}

void GrumvaleAudioProcessorEditor::showMainControls()
{
    for (auto* child : canvas.getChildren())
        if (child != &popup)
            child->setVisible (true);
    // Must follow the loop: showing every child would otherwise leave the bottom row visible on
    // pages that hide it.
    applyPageRules();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::refreshAfterPresetLoad()
{
    followPage();
    // The popup stays open, and page rules apply only when it is closed.
    if (! popup.isOpen())
        applyPageRules();
    engineKnobs.refreshLabels();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::refreshEverything()
{
    // Unlike refreshAfterPresetLoad, this closes an open popup and applies page rules in every
    // case.
    if (popup.isOpen())
        popup.closePopup();
    followPage();
    applyPageRules();
    presetBar.showPresetName();
    engineKnobs.refreshLabels();
    refreshGlobalDisplays();
    repaint();
}

} // namespace grumvale
