/*
 * Checks whether bytes are canonical UTF-8, and turns a file's bytes into a juce::String. A file
 * with a UTF-16 byte order mark is decoded as UTF-16. Otherwise an optional UTF-8 mark is dropped,
 * and the rest is read as UTF-8 when isCanonical accepts it, or else byte by byte as Latin-1.
 */
#include "state/Utf8.h"

namespace grumvale::utf8
{

bool isCanonical (const char* bytes, int size)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (int i = 0; i < size;)
    {
        const auto lead = p[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint32 shortest = 0, c = 0;
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // length may hold. For example, "C0 80" decodes to 0, which is below 0x80, so it is
        // refused as overlong.
        if ((lead & 0xe0) == 0xc0)
            extra = 1, shortest = 0x80, c = lead & 0x1fu;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, shortest = 0x800, c = lead & 0x0fu;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, shortest = 0x10000, c = lead & 0x07u;
        else
            return false;

        // Every continuation byte must lie before size. A three-byte lead with only two bytes left
        // gives 2 >= 2, which is refused.
        if (extra >= size - i)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3fu);
        }
        if (c < shortest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

juce::String latin1 (const char* bytes, int size)
{
    juce::String text;
    text.preallocateBytes ((size_t) size * 2);
    // A zero byte ends the text early, and every byte before it becomes the code point with its
    // value.
    for (int i = 0; i < size && bytes[i] != 0; ++i)
        text += (juce::juce_wchar) (unsigned char) bytes[i];
    return text;
}

juce::String fileText (const void* data, int size)
{
    if (size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return juce::String::createStringFromData (data, size);

    const auto* bytes = static_cast<const char*> (data);
    // The EF BB BF mark is left out of both the check and the resulting text.
    const int mark = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;
    return isCanonical (bytes + mark, size - mark) ? juce::String::fromUTF8 (bytes + mark, size - mark)
                                                   : latin1 (bytes + mark, size - mark);
}

} // namespace grumvale::utf8
