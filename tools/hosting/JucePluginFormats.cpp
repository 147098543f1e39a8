// JUCE's VST3 and LV2 hosting, compiled apart from the plug-in's shared code so
// that the shipped plug-ins carry no plug-in host. The shared code builds
// juce_audio_processors without the hosting flags; this file adds the two
// formats' implementations on top of it, in the setting JUCE's module file
// gives them.
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{

// The VST3 host's helper from juce_audio_processors.cpp, where it is file-local
// to the module's own compilation.
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent completionEvent;

    MessageManager::callAsync (
        [&callback, &completionEvent]
        {
        callback();
        completionEvent.signal();
    });

    completionEvent.wait();
}

} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>
#include <juce_audio_processors/format_types/juce_LV2PluginFormat.cpp>
