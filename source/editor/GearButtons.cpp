#include "editor/GearButtons.h"

#include "editor/CanvasPlacement.h"
#include "editor/FxModulePopup.h"

namespace grumvale
{

namespace
{
constexpr std::array<const char*, 5> engineNames { "Bass Stack", "Sub Engine", "Wobbler", "Rumbler", "Shaker" };
// The popup's slot behind each gear: the two upper engines, then the bottom row's panels.
constexpr std::array<int, 5> gearSlots { bassStackSlot, subEngineSlot, 0, 1, 2 };
} // namespace

GearButtons::GearButtons (juce::Component& canvas, std::function<void (int slot)> openSettings)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& gear = buttons[i];
        setUpPushButton (gear, style);
        gear.onClick = [openSettings, slot = gearSlots[i]] { openSettings (slot); };
        placeOnCanvas (canvas, gear, layout::gearButtons[i], "gear" + juce::String ((int) i),
                       juce::String (engineNames[i]) + " Settings");
    }
}

} // namespace grumvale
