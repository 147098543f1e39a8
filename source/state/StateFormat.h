#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// The host state blob and preset files hold the same parameter tree; its root
// element names the format it was written in. Readers of every build ignore
// attributes of the root they do not know, so an older build reads a newer
// file as it always did.
namespace grumvale::stateformat
{

// Files written before formats had numbers: a parameter one of them leaves
// out predates it and takes the value it had before it existed.
inline constexpr int unversioned = 1;

// Format 1 with its number on the root.
inline constexpr int current = 2;

inline constexpr const char* versionAttribute = "formatVersion";

// A version no build writes (not a whole number) counts as newer than any:
// what this build knows of such a file is loaded, and the user is told.
inline int versionOf (const juce::XmlElement& root)
{
    if (! root.hasAttribute (versionAttribute))
        return unversioned;

    const auto text = root.getStringAttribute (versionAttribute).trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::numeric_limits<int>::max();
    return text.length() > 9 ? std::numeric_limits<int>::max() : text.getIntValue();
}

inline bool isNewerThanThisBuild (int version) { return version > current; }

inline void stampCurrentVersion (juce::XmlElement& root) { root.setAttribute (versionAttribute, current); }

} // namespace grumvale::stateformat
