/*
 * Reads, checks and writes preset files. A file is read up to a fixed size, decoded to text,
 * screened for constructs presets never use, parsed, and checked for its root tag. Its values are
 * then rebuilt from scratch: each parameter starts from its absent value, and only known ids with
 * finite numbers are taken. Text from embedded presets goes through the same checks. Writing goes
 * through a temporary file that replaces the target only at the end.
 */
#include "presets/PresetFile.h"

#include "state/StateFormat.h"
#include "state/UntrustedXml.h"
#include "state/Utf8.h"

#include <bitset>

namespace grumvale::presetfile
{

namespace
{
const juce::String rootTag { "PARAMS" };

// Reads up to one byte more than allowed, so a longer file (or an endless
// device that reports no size) is recognised without reading all of it.
std::optional<juce::MemoryBlock> readBounded (const juce::File& file, juce::String& whyNot)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        whyNot = "The file cannot be opened: " + in.getStatus().getErrorMessage();
        return std::nullopt;
    }

    juce::MemoryBlock bytes;
    // The block is one byte larger than the limit; filling that spare byte is what marks the file
    // as too large.
    bytes.setSize ((size_t) maxBytes + 1);
    const auto got = in.read (bytes.getData(), (int) bytes.getSize());
    if (got < 0)
    {
        whyNot = "The file cannot be read.";
        return std::nullopt;
    }
    // Example: a file of exactly 1048576 bytes passes, while one byte more fills the spare byte
    // and is refused.
    if (got > maxBytes)
    {
        whyNot = "The file is larger than a preset can be (1 MiB).";
        return std::nullopt;
    }
    // Shrinks the block to the bytes actually read.
    bytes.setSize ((size_t) got);
    return bytes;
}

template <typename Pick>
Values valuesFromTable (Pick pick)
{
    Values values {};
    // Calls pick once per table entry, in table order.
    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = pick (parameterTable[(size_t) i]);
    return values;
}

// The window keeps what it can use: the first entry of each known parameter
// with a finite value, clamped to its range.
Values valuesOf (const juce::XmlElement& root)
{
    // Starts from valuesWhenAbsent, so a parameter the file never names ends with that value.
    auto values = valuesWhenAbsent();
    std::bitset<numParameters> seen;
    for (const auto* param : root.getChildWithTagNameIterator (paramTag))
    {
        const int index = parameterIndex (param->getStringAttribute ("id").toStdString());
        // Unknown ids give a negative index and are skipped. A repeated id is skipped after its
        // first entry.
        if (index < 0 || seen[(size_t) index])
            continue;
        // The id is marked as seen before its value is parsed, so a first entry with an unusable
        // value still blocks later duplicates.
        seen.set ((size_t) index);

        const auto& spec = parameterTable[(size_t) index];
        // A missing or non-finite value leaves the parameter at its absent value.
        if (const auto number = parseFiniteNumber (param->getStringAttribute ("value")))
            values[(size_t) index] = sanitisedPlainValue (index, *number, spec.defaultValue);
    }
    return values;
}

std::optional<Preset> presetOf (const std::unique_ptr<juce::XmlElement>& root)
{
    if (root == nullptr)
        return std::nullopt;
    // The version stamp decides only the fromNewerVersion flag; the values are read the same way
    // either way.
    return Preset { valuesOf (*root), stateformat::isNewerThanThisBuild (stateformat::versionOf (*root)) };
}
} // namespace

Values defaultValues()
{
    return valuesFromTable ([] (const ParameterSpec& spec) { return spec.defaultValue; });
}

Values valuesWhenAbsent()
{
    return valuesFromTable ([] (const ParameterSpec& spec) { return spec.valueWhenAbsent(); });
}

std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text, juce::String& whyNot)
{
    // These text scans run before XmlDocument sees the text, so a rejected construct never reaches
    // the parser.
    if (untrustedxml::declaresDocumentType (text))
    {
        whyNot = "The file declares a document type, which presets never do.";
        return nullptr;
    }

    if (untrustedxml::hasProcessingInstructions (text))
    {
        whyNot = "The file holds processing instructions, which presets never do.";
        return nullptr;
    }

    if (untrustedxml::hasOpenReference (text))
    {
        whyNot = "The file holds an \"&\" that starts no complete reference.";
        return nullptr;
    }

    if (untrustedxml::nestingDepth (text) > untrustedxml::deepestNesting)
    {
        whyNot = "The file nests its elements deeper than any preset does.";
        return nullptr;
    }

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
    {
        // Adds the parser's own message when it has one, and otherwise ends with a full stop.
        whyNot = "The file is not XML"
                 + (document.getLastParseError().isEmpty() ? juce::String (".") : ": " + document.getLastParseError());
        return nullptr;
    }
    if (! root->hasTagName (rootTag))
    {
        whyNot = "The file is XML but not a preset (its root element is <" + root->getTagName() + ">).";
        return nullptr;
    }
    return root;
}

std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file, juce::String& whyNot)
{
    // The name is checked before anything is opened.
    if (! file.hasFileExtension (extension))
    {
        whyNot = "Presets are files whose names end in " + juce::String (extension) + ".";
        return nullptr;
    }
    if (file.isDirectory())
    {
        whyNot = "A folder is not a preset.";
        return nullptr;
    }

    const auto bytes = readBounded (file, whyNot);
    if (! bytes.has_value())
        return nullptr;

    // The bytes are turned into text by utf8::fileText, then pass the same checks as embedded
    // presets.
    return parseDocument (utf8::fileText (bytes->getData(), (int) bytes->getSize()), whyNot);
}

std::optional<Preset> parse (const juce::String& text, juce::String& whyNot)
{
    return presetOf (parseDocument (text, whyNot));
}

std::optional<Preset> read (const juce::File& file, juce::String& whyNot)
{
    return presetOf (readDocument (file, whyNot));
}

juce::File withExtension (const juce::File& file)
{
    return file.hasFileExtension (extension) ? file : file.withFileExtension (extension);
}

juce::Result write (const juce::ValueTree& state, const juce::File& file)
{
    // createXml can return nothing, which ends the write before any file is touched.
    const auto xml = state.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("The settings could not be turned into a preset.");
    stateformat::stampCurrentVersion (*xml);

    // The temporary file sits beside the target, and the target is replaced only if the whole text
    // was written.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithText (xml->toString()))
        return juce::Result::fail ("The preset could not be written to " + file.getParentDirectory().getFullPathName()
                                   + ".");
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The preset could not replace " + file.getFullPathName() + ".");
    return juce::Result::ok();
}

} // namespace grumvale::presetfile
