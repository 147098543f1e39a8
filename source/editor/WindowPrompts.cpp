/*
 * Fills both prompt hooks with JUCE alert windows that do not block. A replace question becomes an
 * OK/Cancel box over the window, and a problem becomes a warning box. `reportNewerVersion` goes
 * through `reportProblem`, so a test's replacement hook receives it too.
 */
#include "editor/WindowPrompts.h"

namespace grumvale
{

WindowPrompts::WindowPrompts (juce::Component& window)
{
    // The box answers later, so the window is held through a SafePointer instead of a raw
    // reference.
    confirmReplace = [safeWindow = juce::Component::SafePointer<juce::Component> (&window)] (
                         const juce::File& file, std::function<void()> replace)
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace Preset",
                                            "\"" + file.getFileName() + "\" already exists. Replace it?", "Replace",
                                            "Cancel", safeWindow.getComponent(),
                                            juce::ModalCallbackFunction::create (
                                                [safeWindow, replace] (int result)
                                                {
            // A result of 0 means Cancel or dismissal. If the window has been deleted by the time
            // the user answers, `replace` is skipped.
            if (result != 0 && safeWindow != nullptr)
                replace();
                                            }));
    };
    reportProblem = [] (const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message); };
}

void WindowPrompts::reportNewerVersion (const juce::String& whatWasLoaded) const
{
    reportProblem ("Saved by a Newer Grumvale",
                   whatWasLoaded
                       + " was saved by a newer version of Grumvale. The settings this version has are "
                         "loaded; the others are left out, and saving here drops them.");
}

} // namespace grumvale
