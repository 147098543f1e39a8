#pragma once

#include "editor/PopupControls.h"
#include "gui/LookAndFeels.h"
#include "resources/EmbeddedFont.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace grumvale
{

enum class ControlKind
{
    slider,
    toggle,
    dropdown
};

// One row of the popup: a parameter, its name on screen and how it is edited.
struct ModuleControl
{
    juce::String parameterId;
    juce::String displayName;
    ControlKind kind;
    juce::StringArray choices;
};

// The slots the popup opens for besides the bottom row's panels 0 to 2.
enum PopupSlot : int
{
    bassStackSlot = -1,
    subEngineSlot = -2
};

// The settings of one engine that have no knob on the main window, over the
// whole window on a white panel. It opens for a slot: one of the two upper
// engines, or 0 to 2 for the bottom row's panels of the current page.
class FxModulePopup : public juce::Component
{
public:
    // `onOpenChanged` hears true when the popup opens and false when it closes,
    // so the window can hide and show its own controls.
    FxModulePopup (juce::AudioProcessorValueTreeState&, std::function<void (bool)> onOpenChanged);
    ~FxModulePopup() override;

    void showModule (int slot);
    void closePopup();

    bool isOpen() const noexcept { return open; }
    int getModuleIndex() const noexcept { return moduleIndex; }

    // The module a slot shows: the bottom row's slots 0 to 2 count on from
    // three modules a page; -1 for anything outside the twenty-one modules.
    static int moduleNumber (int slot, int page);

    // The slot's name, for the bottom row with the page the host has chosen.
    juce::String getModuleName (int slot) const;
    std::vector<ModuleControl> getModuleControls (int slot) const;
    static juce::String getModuleName (int slot, int page);
    static std::vector<ModuleControl> getModuleControls (int slot, int page);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    static constexpr int rowTop = 114, rowPitch = 50, rowHeight = 32, bottomMargin = 24;
    static constexpr int nameWidth = 130, controlWidth = 194, valueWidth = 130, columnGap = 10;

private:
    void buildControls (int slot);
    void clearControls();
    int currentPage() const;

    juce::AudioProcessorValueTreeState& parameters;
    std::function<void (bool)> onOpenChanged;
    juce::SharedResourcePointer<EmbeddedFont> designFace;

    bool open = false;
    int moduleIndex = -1;

    InvisibleButtonLAF closeButtonStyle;
    PopupDropdownLookAndFeel dropdownStyle;
    juce::TextButton closeButton;
    juce::Label title;

    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> dropdownAttachments;
    std::vector<std::unique_ptr<juce::Label>> nameLabels;
    std::vector<std::unique_ptr<PopupValueLabel>> valueLabels;
};

} // namespace grumvale
