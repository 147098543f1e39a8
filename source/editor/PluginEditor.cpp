#include "editor/PluginEditor.h"

#include "core/ParameterTable.h"
#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

namespace layout = grumvale::layout;

namespace
{
using grumvale::toString;

const grumvale::ParameterSpec& specOf (std::string_view id)
{
    return grumvale::parameterTable[(size_t) grumvale::indexOf (id)];
}

juce::Justification justificationOf (layout::LabelSide side)
{
    switch (side)
    {
        case layout::LabelSide::left: return juce::Justification::centredLeft;
        case layout::LabelSide::right: return juce::Justification::centredRight;
        case layout::LabelSide::centred: break;
    }
    return juce::Justification::centred;
}

constexpr std::array<std::string_view, 3> levelParameterIds { "input", "mix", "output" };
constexpr std::array<const char*, 5> engineNames { "Bass Stack", "Sub Engine", "Wobbler", "Rumbler", "Shaker" };
constexpr int firstBottomRowKnob = 8;
// The popup's slot behind each gear: the two upper engines, then the bottom row's panels.
constexpr std::array<int, 5> gearSlots { -1, -2, 0, 1, 2 };
} // namespace

GrumvaleAudioProcessorEditor::GrumvaleAudioProcessorEditor (GrumvaleAudioProcessor& p)
    : AudioProcessorEditor (p),
      processor (p),
      parameters (p.parameters),
      canvas (*designFace),
      prompts (*this),
      userManual (prompts),
      presetBar (canvas, p.getPresetManager(), p.getEditHistory(), prompts, [this] { refreshAfterPresetLoad(); }),
      popup (p.parameters, [this] (bool open) { open ? hideMainControls() : showMainControls(); }),
      mainMenu (p, presetBar, userManual, [this] { refreshEverything(); })
{
    knobStyle.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    knobStyle.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    knobStyle.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);
    levelSliderStyle.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    levelSliderStyle.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    levelSliderStyle.setColour (juce::Slider::thumbColourId, juce::Colours::white);

    setOpaque (true);
    addAndMakeVisible (canvas);
    canvas.setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    presetBar.getMenuButton().onClick = [this] { mainMenu.show(); };

    buildGearButtons();
    buildLevelControls();
    buildKnobs();
    buildGlobalControls();
    buildDisplays();

    popup.setComponentID ("popup");
    canvas.addChildComponent (popup);

    placeChildren();
    followPage();

    const float scale = processor.getEditorScale();
    setResizable (true, true);
    setWantsKeyboardFocus (true);
    setResizeLimits (juce::roundToInt (layout::windowWidth * GrumvaleAudioProcessor::minEditorScale),
                     juce::roundToInt (layout::windowHeight * GrumvaleAudioProcessor::minEditorScale),
                     juce::roundToInt (layout::windowWidth * GrumvaleAudioProcessor::maxEditorScale),
                     juce::roundToInt (layout::windowHeight * GrumvaleAudioProcessor::maxEditorScale));
    getConstrainer()->setFixedAspectRatio ((double) layout::windowWidth / layout::windowHeight);
    setSize (juce::roundToInt (layout::windowWidth * scale), juce::roundToInt (layout::windowHeight * scale));

    startTimer (33);
}

GrumvaleAudioProcessorEditor::~GrumvaleAudioProcessorEditor()
{
    for (auto& knob : knobs)
        knob.removeListener (this);
}

juce::RangedAudioParameter& GrumvaleAudioProcessorEditor::parameter (std::string_view id) const
{
    return *parameters.getParameter (toString (id));
}

float GrumvaleAudioProcessorEditor::rawValue (std::string_view id) const
{
    return parameters.getRawParameterValue (toString (id))->load();
}

void GrumvaleAudioProcessorEditor::buildGearButtons()
{
    for (size_t i = 0; i < gearButtons.size(); ++i)
    {
        auto& gear = gearButtons[i];
        gear.setLookAndFeel (&invisibleButtonStyle);
        gear.setClickingTogglesState (false);
        gear.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        gear.setComponentID ("gear" + juce::String ((int) i));
        gear.setTitle (juce::String (engineNames[i]) + " Settings");
        gear.onClick = [this, slot = gearSlots[i]] { popup.showModule (slot); };
        canvas.addAndMakeVisible (gear);
    }
}

void GrumvaleAudioProcessorEditor::buildLevelControls()
{
    for (size_t i = 0; i < levelSliders.size(); ++i)
    {
        const auto id = levelParameterIds[i];
        const juce::String suffix = id == "mix" ? " %" : " dB";
        auto& slider = levelSliders[i];

        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&levelSliderStyle);
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider.setComponentID (toString (id));
        slider.setTitle (toString (specOf (id).name));
        slider.setWantsKeyboardFocus (true);
        canvas.addAndMakeVisible (slider);

        auto field = std::make_unique<grumvale::ParameterTextField> (
            parameter (id), [suffix] (float v) { return grumvale::formatTwoDecimals (v) + suffix; },
            grumvale::ParameterTextField::parsePlainNumber);
        field->setColour (juce::Label::textColourId, juce::Colours::white);
        field->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        field->setColour (juce::Label::outlineColourId, juce::Colours::transparentWhite);
        field->setFont (designFace->withHeight (12.0f, 0.1f));
        field->setComponentID (toString (id) + "Field");
        field->setTitle (toString (specOf (id).name) + " Value");
        canvas.addAndMakeVisible (*field);

        slider.onValueChange = [label = field.get()] { label->refresh(); };
        levelLabels.push_back (std::move (field));
        levelAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, toString (id), slider));
    }
}

void GrumvaleAudioProcessorEditor::buildKnobs()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& place = layout::knobs[i];
        const auto& spec = specOf (place.parameterId);
        auto& knob = knobs[i];

        knob.setLookAndFeel (&knobStyle);
        knob.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 40, 80);
        knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
        knob.setComponentID (toString (place.parameterId));
        knob.setTitle (toString (spec.name));
        knob.setWantsKeyboardFocus (true);
        knob.addListener (this);
        canvas.addAndMakeVisible (knob);

        auto label = std::make_unique<grumvale::HoverLabel> (this, &knob);
        label->setJustificationType (justificationOf (place.labelJustification));
        label->setComponentID (toString (place.parameterId) + "Label");
        label->setTitle (toString (spec.name) + " Value");
        if (spec.kind == grumvale::ParameterKind::choice)
        {
            const auto choices = grumvale::choiceNames (spec);
            label->setSuffix ({});
            label->setTextFunction (grumvale::choiceText (choices));
            label->setTextParser (grumvale::choiceParser (choices));
            label->updateText();
        }
        else
        {
            label->setSuffix (toString (place.suffix));
        }
        canvas.addAndMakeVisible (*label);
        knob.hoverLabel = label.get();
        knobLabels.push_back (std::move (label));
    }

    for (size_t i = 0; i < knobs.size(); ++i)
        knobAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, toString (layout::knobs[i].parameterId), knobs[i]));
}

void GrumvaleAudioProcessorEditor::setUpSideControl (juce::Component& control, const juce::String& id, const juce::String& title)
{
    control.setLookAndFeel (&sideControlStyle);
    control.setComponentID (id);
    control.setTitle (title);
    canvas.addAndMakeVisible (control);
}

void GrumvaleAudioProcessorEditor::buildGlobalControls()
{
    for (auto [button, id] : { std::pair { &qualityButton, "quality" }, std::pair { &oversampleButton, "oversample" },
                               std::pair { &analogButton, "analog" } })
    {
        button->setClickingTogglesState (false);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->onClick = [this, id = id] { cycleChoice (id); };
        setUpSideControl (*button, id, toString (specOf (id).name));
    }

    bypassButton.setClickingTogglesState (false);
    bypassButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    bypassButton.onClick = [this] { toggleBypass(); };
    setUpSideControl (bypassButton, "bypass", "Bypass");

    phaseButton.setClickingTogglesState (true);
    phaseButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    phaseButton.onClick = [this] { updateChoiceButtonText (phaseButton, "phase"); };
    setUpSideControl (phaseButton, "phase", "Phase");
    phaseAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, "phase", phaseButton);

    monoFreqLabel = std::make_unique<grumvale::ParameterTextField> (
        parameter ("monoFreq"), [] (float hz) { return grumvale::formatTwoDecimals (hz) + " Hz"; },
        grumvale::ParameterTextField::parseNumberIgnoringOtherCharacters);
    monoFreqLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    monoFreqLabel->setColour (juce::Label::backgroundColourId, juce::Colours::white);
    monoFreqLabel->setMouseCursor (juce::MouseCursor::IBeamCursor);
    setUpSideControl (*monoFreqLabel, "monoFreq", "Mono Freq");

    // Never shown: it follows the parameter through its attachment and keeps the field current.
    monoFreqAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, "monoFreq", monoFreqSlider);
    const auto& monoSpec = specOf ("monoFreq");
    monoFreqSlider.setRange (monoSpec.minimum, monoSpec.maximum, grumvale::floatParameterInterval);
    monoFreqSlider.onValueChange = [this] { monoFreqLabel->refresh(); };

    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::buildDisplays()
{
    const std::array<const char*, 4> meterTitles { "Input Level Left", "Input Level Right", "Output Level Left",
                                                   "Output Level Right" };
    for (size_t i = 0; i < meters.size(); ++i)
    {
        meters[i].setComponentID ("meter" + juce::String ((int) i));
        meters[i].setTitle (meterTitles[i]);
        canvas.addAndMakeVisible (meters[i]);
    }

    mainVisualizer.setProcessor (&processor);
    bassStackVisualizer.setEngine (&processor.getEngines().bassStack);
    subEngineVisualizer.setEngine (&processor.getEngines().subEngine);
    wobblerVisualizer.setEngine (&processor.getEngines().wobbler);
    rumblerVisualizer.setEngine (&processor.getEngines().rumbler);
    shakerVisualizer.setEngine (&processor.getEngines().shaker);

    const std::array<std::tuple<juce::Component*, const char*, const char*>, 6> displays {{
        { &mainVisualizer, "spectrum", "Spectrum" },
        { &bassStackVisualizer, "emblem0", "Bass Stack Activity" },
        { &subEngineVisualizer, "emblem1", "Sub Engine Activity" },
        { &wobblerVisualizer, "emblem2", "Wobbler Activity" },
        { &rumblerVisualizer, "emblem3", "Rumbler Activity" },
        { &shakerVisualizer, "emblem4", "Shaker Activity" },
    }};
    for (const auto& [display, id, title] : displays)
    {
        display->setComponentID (id);
        display->setTitle (title);
        canvas.addAndMakeVisible (display);
    }
}

void GrumvaleAudioProcessorEditor::placeChildren()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setBounds (layout::knobs[i].knob.rect());
        knobLabels[i]->setBounds (layout::knobs[i].valueLabel.rect());
    }
    for (size_t i = 0; i < meters.size(); ++i)
        meters[i].setBounds (layout::meters[i].rect());
    for (size_t i = 0; i < gearButtons.size(); ++i)
        gearButtons[i].setBounds (layout::gearButtons[i].rect());
    for (size_t i = 0; i < levelSliders.size(); ++i)
    {
        levelSliders[i].setBounds (layout::levelSliders[i].rect());
        levelLabels[i]->setBounds (layout::levelLabels[i].rect());
    }

    monoFreqLabel->setBounds (layout::monoFreqField.rect());
    qualityButton.setBounds (layout::qualityButton.rect());
    phaseButton.setBounds (layout::phaseButton.rect());
    oversampleButton.setBounds (layout::oversampleButton.rect());
    analogButton.setBounds (layout::analogButton.rect());
    bypassButton.setBounds (layout::bypassButton.rect());

    popup.setBounds (0, 0, layout::windowWidth, layout::windowHeight);
    mainVisualizer.setBounds (layout::spectrumDisplay.rect());
    bassStackVisualizer.setBounds (layout::emblems[0].rect());
    subEngineVisualizer.setBounds (layout::emblems[1].rect());
    wobblerVisualizer.setBounds (layout::emblems[2].rect());
    rumblerVisualizer.setBounds (layout::emblems[3].rect());
    shakerVisualizer.setBounds (layout::emblems[4].rect());
}

// Only seen where a host gives the window a shape other than the design's.
void GrumvaleAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void GrumvaleAudioProcessorEditor::resized()
{
    const float scale = std::min ((float) getWidth() / (float) layout::windowWidth,
                                  (float) getHeight() / (float) layout::windowHeight);
    canvas.setBounds (0, 0, layout::windowWidth, layout::windowHeight);
    canvas.setTransform (juce::AffineTransform::scale (scale));
    if (scale > 0.0f)
        processor.setEditorScale (scale);
}

void GrumvaleAudioProcessorEditor::timerCallback()
{
    if (meterTick)
        feedMetersAndEmblems();
    meterTick = ! meterTick;

    followPage();
    refreshGlobalDisplays();
    if (! presetBar.isListOpen())
        presetBar.showPresetName();

    if (processor.takeUnreadableStateNotice())
        prompts.reportProblem ("Session Not Restored",
                               "The host gave Grumvale saved settings it cannot read, so the defaults are in force. "
                               "The manual's troubleshooting section says more.");
}

bool GrumvaleAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return mainMenu.keyPressed (key);
}

void GrumvaleAudioProcessorEditor::feedMetersAndEmblems()
{
    const auto& metering = processor.getMetering();
    meters[0].setLevel (metering.getInputLevel (0));
    meters[1].setLevel (metering.getInputLevel (1));
    meters[2].setLevel (metering.getOutputLevel (0));
    meters[3].setLevel (metering.getOutputLevel (1));

    bassStackVisualizer.setOctaveMode ((int) rawValue ("bassStackOct"));
    bassStackVisualizer.setMix (rawValue ("bassStackMix"));
    subEngineVisualizer.setMix (rawValue ("subEngineMix"));
    wobblerVisualizer.setMix (rawValue ("wobblerMix"));
    rumblerVisualizer.setMix (rawValue ("rumblerMix"));
    shakerVisualizer.setMix (rawValue ("shakerMix"));
}

void GrumvaleAudioProcessorEditor::followPage()
{
    const int page = grumvale::artwork::pageToShow (rawValue ("pageNum"));
    if (page == shownPage)
        return;

    shownPage = page;
    canvas.setPage (page);
    if (! popup.isOpen())
        applyPageRules();
}

void GrumvaleAudioProcessorEditor::applyPageRules()
{
    updateModuleKnobVisibility();
    updateKnobLabelVisibility();
    updateVisualiserVisibility();
}

void GrumvaleAudioProcessorEditor::updateModuleKnobVisibility()
{
    for (size_t i = firstBottomRowKnob; i < knobs.size(); ++i)
        knobs[i].setVisible (pageShowsModules());
}

void GrumvaleAudioProcessorEditor::updateKnobLabelVisibility()
{
    for (size_t i = 0; i < knobLabels.size(); ++i)
    {
        auto& label = *knobLabels[i];
        label.setVisible (knobs[i].isVisible());
        if (! label.isBeingEdited())
            label.setAlpha (0.0f);
    }
}

void GrumvaleAudioProcessorEditor::updateVisualiserVisibility()
{
    bassStackVisualizer.setVisible (true);
    subEngineVisualizer.setVisible (true);
    for (juce::Component* emblem : { (juce::Component*) &wobblerVisualizer, (juce::Component*) &rumblerVisualizer,
                                     (juce::Component*) &shakerVisualizer })
        emblem->setVisible (pageShowsModules());
}

void GrumvaleAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    for (size_t i = 0; i < knobs.size(); ++i)
        if (&knobs[i] == slider)
            knobLabels[i]->updateText();
}

void GrumvaleAudioProcessorEditor::cycleChoice (std::string_view parameterId)
{
    auto& p = parameter (parameterId);
    const int next = ((int) rawValue (parameterId) + 1) % specOf (parameterId).numChoices();
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.convertTo0to1 ((float) next));
    p.endChangeGesture();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::toggleBypass()
{
    auto& p = parameter ("bypass");
    p.beginChangeGesture();
    p.setValueNotifyingHost (rawValue ("bypass") >= 0.5f ? 0.0f : 1.0f);
    p.endChangeGesture();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::updateChoiceButtonText (juce::TextButton& button, std::string_view parameterId)
{
    if (parameterId == "phase")
        button.setButtonText (juce::CharPointer_UTF8 (rawValue ("phase") > 0.5f ? "180\xc2\xb0" : "0\xc2\xb0"));
    else if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (parameterId)))
        button.setButtonText (choice->getCurrentChoiceName());
}

void GrumvaleAudioProcessorEditor::refreshGlobalDisplays()
{
    for (auto& field : levelLabels)
        field->refresh();
    monoFreqLabel->refresh();

    updateChoiceButtonText (qualityButton, "quality");
    updateChoiceButtonText (oversampleButton, "oversample");
    updateChoiceButtonText (analogButton, "analog");
    updateChoiceButtonText (phaseButton, "phase");
    bypassButton.setButtonText (rawValue ("bypass") >= 0.5f ? "On" : "Off");
}

void GrumvaleAudioProcessorEditor::hideMainControls()
{
    for (auto* child : canvas.getChildren())
        if (child != &popup)
            child->setVisible (false);
}

void GrumvaleAudioProcessorEditor::showMainControls()
{
    for (auto* child : canvas.getChildren())
        if (child != &popup)
            child->setVisible (true);
    applyPageRules();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::refreshAfterPresetLoad()
{
    followPage();
    if (! popup.isOpen())
        applyPageRules();
    for (auto& label : knobLabels)
        label->updateText();
    refreshGlobalDisplays();
}

void GrumvaleAudioProcessorEditor::refreshEverything()
{
    if (popup.isOpen())
        popup.closePopup();
    followPage();
    applyPageRules();
    presetBar.showPresetName();
    for (auto& label : knobLabels)
        label->updateText();
    refreshGlobalDisplays();
    repaint();
}
