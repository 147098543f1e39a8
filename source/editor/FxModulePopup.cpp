/*
 * A sheet over the window that lists one engine's parameters as rows, each with a name, a control
 * and a live value. showModule sets the title, rebuilds the rows from getModuleControls and
 * reports the opening through onOpenChanged. The close button or Escape runs closePopup, which
 * clears the rows and reports the closing. A slot resolves to an engine in one of two ways: the
 * two fixed slots map straight to the first two engine groups, and any other slot is combined with
 * the current page into a module number. Each control is tied to its parameter by an attachment,
 * and the attachments are always destroyed before the controls they hold.
 */
#include "editor/FxModulePopup.h"

#include "core/ParameterBindings.h"
#include "state/ParameterTable.h"
#include "layout/WindowLayout.h"
#include "resources/Artwork.h"

namespace grumvale
{

namespace
{
// The parameter's kind picks the control: a choice becomes a dropdown filled with its names, a
// boolean becomes a toggle, and floating and integer values fall through to a slider.
ModuleControl rowFor (std::string_view id, std::string_view label)
{
    const auto displayName = toString (label);
    const auto& spec = parameterTable[(size_t) indexOf (id)];
    switch (spec.kind)
    {
        case ParameterKind::choice: return { toString (id), displayName, ControlKind::dropdown, choiceNames (spec) };
        case ParameterKind::boolean: return { toString (id), displayName, ControlKind::toggle, {} };
        case ParameterKind::floating:
        case ParameterKind::integer: break;
    }
    return { toString (id), displayName, ControlKind::slider, {} };
}

constexpr int modulesPerPage = 3;
} // namespace

FxModulePopup::FxModulePopup (juce::AudioProcessorValueTreeState& tree, std::function<void (bool)> openChanged)
    : parameters (tree),
      onOpenChanged (std::move (openChanged))
{
    setWantsKeyboardFocus (true);

    closeButton.setLookAndFeel (&closeButtonStyle);
    closeButton.setClickingTogglesState (false);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTitle ("Close");
    closeButton.setComponentID ("close");
    closeButton.onClick = [this] { closePopup(); };
    addAndMakeVisible (closeButton);

    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, juce::Colours::black);
    title.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    title.setFont (designFace->withHeight (24.0f, 0.06f));
    title.setComponentID ("title");
    addAndMakeVisible (title);
}

// JUCE expects a component's LookAndFeel to be cleared before that style object is destroyed,
// which is why the rows and the close button are detached here.
FxModulePopup::~FxModulePopup()
{
    clearControls();
    closeButton.setLookAndFeel (nullptr);
}

int FxModulePopup::currentPage() const
{
    // The page is taken from the raw "pageNum" value, so the popup follows the parameter rather
    // than any page it was shown on.
    return artwork::pageToShow (parameters.getRawParameterValue ("pageNum")->load());
}

juce::String FxModulePopup::getModuleName (int slot) const { return getModuleName (slot, currentPage()); }

std::vector<ModuleControl> FxModulePopup::getModuleControls (int slot) const
{
    return getModuleControls (slot, currentPage());
}

// Slots count from the start of the page: slot 1 on page 2 gives 1 + 3 × 1 = 4. A negative slot,
// or a number past the last page's three modules, gives -1.
int FxModulePopup::moduleNumber (int slot, int page)
{
    const int module = slot + modulesPerPage * (page - 1);
    return slot >= 0 && module >= 0 && module < modulesPerPage * artwork::numPages ? module : -1;
}

juce::String FxModulePopup::getModuleName (int slot, int page)
{
    // The fixed engine slots are checked before any page arithmetic, so their names do not depend
    // on the page.
    if (slot == bassStackSlot)
        return "BASS STACK";
    if (slot == subEngineSlot)
        return "SUB ENGINE";

    const int module = moduleNumber (slot, page);
    if (module < 0)
        return "UNKNOWN";
    // Module 4 reads its caption from page 4 / 3 + 1 = 2, entry 4 % 3 = 1.
    return toString (artwork::captionsForPage (module / modulesPerPage + 1)[(size_t) (module % modulesPerPage)].title);
}

// Every control of the engine, in the order its panel shows them, then the
// ones only this sheet offers.
std::vector<ModuleControl> FxModulePopup::getModuleControls (int slot, int page)
{
    // Only modules 0 to 2 have engine groups, mapped to groups 2 to 4 after the two fixed engines.
    // Any other module gets no rows.
    std::string_view engine;
    if (slot == bassStackSlot)
        engine = engineParameterGroups[0].id;
    else if (slot == subEngineSlot)
        engine = engineParameterGroups[1].id;
    else if (const int module = moduleNumber (slot, page); juce::isPositiveAndBelow (module, 3))
        engine = engineParameterGroups[(size_t) (2 + module)].id;
    else
        return {};

    std::vector<ModuleControl> rows;
    for (const auto& binding : parameterBindings())
        if (! binding.popupLabel.empty() && binding.id.substr (0, engine.size()) == engine)
            rows.push_back (rowFor (binding.id, binding.popupLabel));
    return rows;
}

// The title and rows are built before the callback and setVisible run. The explicit resized() call
// places the close button and title, and also gives the freshly built labels their font.
void FxModulePopup::showModule (int slot)
{
    moduleIndex = slot;
    open = true;
    title.setText (getModuleName (slot), juce::dontSendNotification);
    buildControls (slot);

    if (onOpenChanged)
        onOpenChanged (true);

    setVisible (true);
    toFront (false);
    resized();
    repaint();
    // Focus is taken only when the popup is really on screen; keyPressed needs focus to catch
    // Escape.
    if (isShowing())
        grabKeyboardFocus();
}

void FxModulePopup::closePopup()
{
    open = false;
    moduleIndex = -1;
    clearControls();
    setVisible (false);

    if (onOpenChanged)
        onOpenChanged (false);
}

bool FxModulePopup::keyPressed (const juce::KeyPress& key)
{
    if (open && key == juce::KeyPress::escapeKey)
    {
        closePopup();
        return true;
    }
    // Any other key, or Escape while the popup is closed, returns false so the key passes on to
    // other components.
    return false;
}

// Rows share the area between rowTop and the panel bottom less its margin, each at most rowPitch
// apart. For example, with an area of 300 and ten rows, the pitch shrinks to 30 if rowPitch is
// larger. `top` then centres the whole block in the area and each row within its pitch.
void FxModulePopup::buildControls (int slot)
{
    clearControls();

    // The rows share the panel below the title evenly, as far apart as
    // reads well, the whole block centred there.
    const auto rows = getModuleControls (slot);
    const auto panel = layout::popupPanel.rect();
    const int areaTop = rowTop, areaHeight = panel.getBottom() - bottomMargin - areaTop;
    const int pitch = rows.empty() ? rowPitch : std::min (rowPitch, areaHeight / (int) rows.size());
    const int top = areaTop + (areaHeight - pitch * (int) rows.size()) / 2 + (pitch - rowHeight) / 2;
    // The name, control and value columns, plus their two gaps, are centred across the popup's
    // width.
    const int left = (getWidth() - controlWidth - nameWidth - valueWidth - 2 * columnGap) / 2;
    int row = 0;
    for (const auto& spec : rows)
    {
        const int y = top + pitch * row++;
        // When no parameter has this ID, the row still gets a control, just with no attachment.
        auto* parameter = parameters.getParameter (spec.parameterId);

        auto name = std::make_unique<juce::Label> (spec.parameterId + "Name", spec.displayName);
        name->setBounds (left, y, nameWidth, rowHeight);
        name->setJustificationType (juce::Justification::centred);
        name->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (*name);

        auto value = std::make_unique<PopupValueLabel>();
        value->setBounds (left + nameWidth + columnGap + controlWidth + columnGap, y, valueWidth, rowHeight);
        value->setParameterID (spec.parameterId);
        value->setJustificationType (juce::Justification::centred);
        value->setValueTreeState (&parameters);
        addAndMakeVisible (*value);

        std::unique_ptr<juce::Component> control;
        switch (spec.kind)
        {
            case ControlKind::slider:
            {
                auto slider = std::make_unique<PopupParameterSlider>();
                if (parameter != nullptr)
                    sliderAttachments.push_back (
                        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                            parameters, spec.parameterId, *slider));
                control = std::move (slider);
                break;
            }
            case ControlKind::toggle:
            {
                auto checkbox = std::make_unique<PopupCheckbox>();
                if (parameter != nullptr)
                    buttonAttachments.push_back (
                        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                            parameters, spec.parameterId, *checkbox));
                control = std::move (checkbox);
                break;
            }
            case ControlKind::dropdown:
            {
                auto dropdown = std::make_unique<juce::ComboBox>();
                // Item IDs start at 1 because a ComboBox reserves 0 for "nothing selected".
                dropdown->addItemList (spec.choices, 1);
                dropdown->setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
                dropdown->setColour (juce::ComboBox::textColourId, juce::Colours::black);
                dropdown->setLookAndFeel (&dropdownStyle);
                if (parameter != nullptr)
                    dropdownAttachments.push_back (
                        std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                            parameters, spec.parameterId, *dropdown));
                control = std::move (dropdown);
                break;
            }
        }

        control->setBounds (left + nameWidth + columnGap, y, controlWidth, rowHeight);
        control->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        control->setComponentID (spec.parameterId);
        control->setTitle (spec.displayName);
        addAndMakeVisible (*control);
        value->setControl (control.get());
        // The value label's timer callback is run once directly so it is filled as soon as the row
        // is built.
        value->timerCallback();

        controls.push_back (std::move (control));
        nameLabels.push_back (std::move (name));
        valueLabels.push_back (std::move (value));
    }
}

// The attachments go first, while the controls they refer to still exist. Each control's
// LookAndFeel is then cleared before it is destroyed.
void FxModulePopup::clearControls()
{
    sliderAttachments.clear();
    buttonAttachments.clear();
    dropdownAttachments.clear();
    for (auto& control : controls)
        control->setLookAndFeel (nullptr);
    controls.clear();
    nameLabels.clear();
    valueLabels.clear();
    repaint();
}

void FxModulePopup::paint (juce::Graphics& g)
{
    // The window's own controls are hidden underneath; a dim veil keeps their
    // empty wells from reading as part of the popup.
    g.fillAll (juce::Colours::black.withAlpha (0.5f));
    artwork::paintPopupPanel (g);
}

void FxModulePopup::resized()
{
    // The fonts reach only labels that already exist, so resized must run after buildControls, as
    // showModule does.
    dropdownStyle.scale = 0.6f;
    for (auto& label : nameLabels)
        label->setFont (juce::Font (12.6f));
    for (auto& label : valueLabels)
        label->setFont (juce::Font (12.6f));

    closeButton.setBounds (layout::popupCloseButton.rect());
    title.setBounds (layout::popupTitle.rect());
}

} // namespace grumvale
