/*
 * Writes the manual from the plug-in's binary data to an HTML page in a per-user cache folder,
 * then opens that copy in the default browser. `open` calls `write`. `write` finds the folder with
 * `cacheFolder`, creates it, overwrites the page and builds its URL. Any failure reaches the user
 * through the shared `WindowPrompts`.
 */
#include "editor/UserManual.h"

#include "BinaryData.h"

namespace grumvale
{

UserManual::UserManual (WindowPrompts& windowPrompts)
    : prompts (windowPrompts)
{
}

juce::File UserManual::cacheFolder()
{
    // The base directory specification: a relative XDG_CACHE_HOME is to be ignored.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    // An unset variable comes back empty, which is not an absolute path, so it falls back to
    // ~/.cache as well.
    const auto base = juce::File::isAbsolutePath (configured)
                          ? juce::File (configured)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return base.getChildFile ("Grumvale");
}

juce::Result UserManual::write (bool troubleshooting, juce::URL& address)
{
    const auto folder = cacheFolder();
    // Each plug-in version writes its own file, and `replaceWithData` rewrites the page every time
    // it is opened.
    const auto page = folder.getChildFile ("Grumvale Manual " + juce::String (JucePlugin_VersionString) + ".html");
    // `createDirectory` succeeds when the folder already exists, so a second open gets past this
    // check.
    const auto created = folder.createDirectory();
    if (created.failed())
        return juce::Result::fail ("The manual could not be written to " + folder.getFullPathName() + ": "
                                   + created.getErrorMessage());
    if (! page.replaceWithData (BinaryData::manual_html, (size_t) BinaryData::manual_htmlSize))
        return juce::Result::fail ("The manual could not be written to " + page.getFullPathName() + ".");

    const juce::URL written (page);
    // The fragment is added to the URL's string form; the result is the page's file URL ending in
    // "#troubleshooting".
    address = troubleshooting ? juce::URL (written.toString (false) + "#troubleshooting") : written;
    return juce::Result::ok();
}

void UserManual::open (bool troubleshooting)
{
    juce::URL address;
    // When the browser fails to start, the message still gives the written file's path so the user
    // can open it by hand.
    const auto written = write (troubleshooting, address);
    if (written.failed())
        prompts.reportProblem ("Manual Not Opened", written.getErrorMessage());
    else if (! address.launchInDefaultBrowser())
        prompts.reportProblem ("Manual Not Opened", "No web browser could be started. The manual is at "
                                                        + address.getLocalFile().getFullPathName() + ".");
}

} // namespace grumvale
