/*
 * Scans XML text as plain characters, before any parser sees it, for four things: a document type,
 * processing instructions after the declaration, an ampersand that no semicolon closes, and how
 * deep opening tags nest. Each check makes its own pass over the string and shares no state with
 * the others, so they can run in any order.
 */
#include "state/UntrustedXml.h"

#include <algorithm>

namespace grumvale::untrustedxml
{

bool declaresDocumentType (const juce::String& text) { return text.containsIgnoreCase ("<!DOCTYPE"); }

bool hasProcessingInstructions (const juce::String& text)
{
    const auto start = text.trimStart();
    // Only a declaration at the very start is skipped, so "<?xml?><a/>" passes while "<a/><?x?>"
    // does not.
    const auto afterDeclaration = start.startsWith ("<?xml") ? start.fromFirstOccurrenceOf ("?>", false, false) : start;
    return afterDeclaration.contains ("<?");
}

bool hasOpenReference (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '&')
            continue;

        auto q = p + 1;
        // "&amp;" and "&#38;" pass, while "&amp " or a final "&" returns true.
        while (juce::CharacterFunctions::isLetterOrDigit (*q) || *q == '#')
            ++q;
        if (*q != ';')
            return true;
        p = q;
    }
    return false;
}

int nestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        const auto next = *(p + 1);
        // Comments, declarations and instructions leave the depth unchanged.
        if (next == '/')
            --depth;
        else if (next != '!' && next != '?')
        {
            // An opening tag; it nests unless it closes itself. A quote left
            // open ends the scan at the end of the text, never beyond it.
            auto q = p + 1;
            while (! q.isEmpty() && *q != '>')
            {
                const auto c = *q++;
                if (c == '"' || c == '\'')
                    while (! q.isEmpty() && *q++ != c)
                    {
                    }
            }
            // For "<a><b/></a>" the depth peaks at 1.
            const bool selfClosing = ! q.isEmpty() && *(q - 1) == '/';
            if (! selfClosing)
                deepest = std::max (deepest, ++depth);
            // This leaves p on the ">", or on the last character when the text runs out, so the
            // loop's increment stops at the terminator.
            p = q.isEmpty() ? q - 1 : q;
        }
    }
    return deepest;
}

} // namespace grumvale::untrustedxml
