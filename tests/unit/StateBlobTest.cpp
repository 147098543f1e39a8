/*
 * Tests the processor's saved state blob: four header bytes, a little-endian byte count, the UTF-8
 * XML of a PARAMS root holding one PARAM per parameter, and a final zero byte. The helpers build
 * such blobs by hand, with the header and declared length free to disagree with the text, and read
 * or set parameters by their plain values. Each test loads a blob with setStateInformation into a
 * fresh processor. It then compares every value in parameterTable order against a snapshot or an
 * expected value, and it often also checks the settings the processor pulls for processing.
 */
#include "support/ProcessorHarness.h"
#include "state/ParameterTable.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The declared length is written exactly as given, so a test can make it disagree with the XML.
// swapIfBigEndian makes it little-endian on any host, matching littleEndianInt on the reading
// side. For the XML "<a/>" the blob is 4 + 4 + 4 + 1 = 13 bytes.
juce::MemoryBlock blobWithHeader (const char* header, juce::uint32 declaredLength, const juce::String& xml)
{
    juce::MemoryBlock blob;
    blob.append (header, 4);
    const auto length = juce::ByteOrder::swapIfBigEndian (declaredLength);
    blob.append (&length, 4);
    blob.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    // Appends the trailing zero byte, which the declared length does not count.
    blob.append ("", 1);
    return blob;
}

// Declares the true UTF-8 byte count, so only the XML itself can make such a blob unacceptable.
juce::MemoryBlock blobFor (const juce::String& xml)
{
    return blobWithHeader ("VC2!", (juce::uint32) xml.getNumBytesAsUTF8(), xml);
}

juce::String paramsXml (const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>" + children + "</PARAMS>";
}

// Values are collected in parameterTable order, so two processors compare element by element with
// a single vector equality.
std::vector<float> allValues (grumvale::GrumvaleAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto& spec : grumvale::parameterTable)
        values.push_back (processor.parameters.getRawParameterValue (juce::String (std::string (spec.id)))->load());
    return values;
}

float value (grumvale::GrumvaleAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// The plain value is mapped through the parameter's own range to 0..1 before it is set, so tests
// can speak in display units such as percent or dB.
void setPlain (grumvale::GrumvaleAudioProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}
} // namespace

TEST (StateBlob, FreshInstanceWritesHeaderLengthXmlAndFinalZero)
{
    grumvale::GrumvaleAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    ASSERT_GT (blob.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (blob.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The 9 bytes outside the XML are the 4-byte header, the 4-byte length and the final zero.
    EXPECT_EQ ((size_t) length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String xmlText (juce::CharPointer_UTF8 (bytes + 8), (size_t) length);
    EXPECT_TRUE (xmlText.startsWith ("<?xml"));
    // The XML must be written on a single line.
    EXPECT_FALSE (xmlText.containsChar ('\n'));

    const auto xml = juce::parseXML (xmlText);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getNumChildElements(), grumvale::numParameters);

    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        // Duplicates are added only once, so a count equal to numParameters shows that every id is
        // distinct.
        ids.addIfNotAlreadyThere (child->getStringAttribute ("id"));
    }
    EXPECT_EQ (ids.size(), grumvale::numParameters);
}

TEST (StateBlob, RestoringIntoAnotherInstanceGivesIdenticalValues)
{
    grumvale::GrumvaleAudioProcessor source;
    setPlain (source, "mix", 42.5f);
    setPlain (source, "bassStackOct", 2.0f);
    setPlain (source, "shakerRate", 7.25f);
    setPlain (source, "wobblerMonoSplit", 0.0f);
    setPlain (source, "pageNum", 5.0f);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    grumvale::GrumvaleAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (allValues (restored), allValues (source));
    EXPECT_FLOAT_EQ (ProcessorInspector::pullSettings (restored).mix, 0.425f);
    // The rate is read from the engine itself, so it checks that the restored value reached
    // processing and not just the parameter tree.
    EXPECT_FLOAT_EQ (restored.getEngines().shaker.getRateHz(), 7.25f) << "in force from the next block";
}

TEST (StateBlob, BlobsThatAreNotOursChangeNothing)
{
    const auto good = paramsXml ("<PARAM id=\"mix\" value=\"10\"/>");

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };

    const juce::String brokenXml = "<PARAMS attr=\"unterminated><PARAM id=\"mix\" value=\"10\"/></PARAMS>";
    // This confirms the broken XML really fails to parse, so that case tests rejection and not a
    // lucky parse.
    ASSERT_EQ (juce::parseXML (brokenXml), nullptr);

    juce::MemoryBlock eightBytes;
    // A correct header and a length of 5, but no XML bytes follow.
    eightBytes.append ("VC2!\x05\0\0\0", 8);

    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong header", blobWithHeader ("VC3!", (juce::uint32) good.getNumBytesAsUTF8(), good) },
        { "zero length", blobWithHeader ("VC2!", 0, good) },
        { "negative length", blobWithHeader ("VC2!", 0xfffffff0u, good) },
        { "XML that does not parse", blobFor (brokenXml) },
        { "another root", blobFor ("<?xml version=\"1.0\"?><STATE><PARAM id=\"mix\" value=\"10\"/></STATE>") },
        { "not XML", blobFor ("just some text") },
    };

    for (const auto& c : cases)
    {
        grumvale::GrumvaleAudioProcessor processor;
        // Mix is moved off its default first, so any change made by a rejected blob would show.
        // Mix 70 reaches the settings as 0.7.
        setPlain (processor, "mix", 70.0f);
        const auto before = allValues (processor);

        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());

        EXPECT_EQ (allValues (processor), before) << c.what;
        EXPECT_FLOAT_EQ (ProcessorInspector::pullSettings (processor).mix, 0.7f) << c.what;
    }
}

TEST (StateBlob, DeclaredLengthBeyondTheDataIsCutToTheData)
{
    const auto xml = paramsXml ("<PARAM id=\"mix\" value=\"10\"/>");
    // 100000 far exceeds the bytes present, yet mix still loads as 10.
    auto blob = blobWithHeader ("VC2!", 100000, xml);

    grumvale::GrumvaleAudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (value (processor, "mix"), 10.0f);
}

TEST (StateBlob, ValuesAreClampedAndNonNumbersKeepTheCurrentValue)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // with "input" at 6 dB and "mix" at 70 beforehand
    };

    // Out-of-range numbers clamp to the range ends, for example mix 500 to 100 and input -99 to
    // -24. NaN, infinities, empty text, non-numeric text, the overflowing "1e999" and trailing
    // junk like "12abc" all leave the earlier value.
    const Case cases[] = {
        { "mix", "500", 100.0f }, { "mix", "-3", 0.0f },     { "input", "-99", -24.0f }, { "oversample", "9", 3.0f },
        { "mix", "nan", 70.0f },  { "mix", "inf", 70.0f },   { "mix", "-inf", 70.0f },   { "mix", "", 70.0f },
        { "mix", "abc", 70.0f },  { "mix", "1e999", 70.0f }, { "input", "12abc", 6.0f }, { "mix", "55.5", 55.5f },
    };

    for (const auto& c : cases)
    {
        grumvale::GrumvaleAudioProcessor processor;
        setPlain (processor, "mix", 70.0f);
        setPlain (processor, "input", 6.0f);

        const auto blob = blobFor (paramsXml ("<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.text + "\"/>"));
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        const float result = value (processor, c.id);
        EXPECT_TRUE (std::isfinite (result)) << c.id << "=" << c.text;
        EXPECT_FLOAT_EQ (result, c.expected) << c.id << "=" << c.text;
        const auto settings = ProcessorInspector::pullSettings (processor);
        EXPECT_TRUE (std::isfinite (settings.mix));
        EXPECT_TRUE (std::isfinite (settings.inputGainDb));
    }
}

TEST (StateBlob, UnknownAndMissingIdsAreIgnoredAndAbsentParametersReturnToDefault)
{
    grumvale::GrumvaleAudioProcessor processor;
    setPlain (processor, "output", -6.0f);

    // These entries are skipped: an unknown id, a PARAM without an id, and an id on a non-PARAM
    // element. Only the final PARAM sets mix.
    const auto blob = blobFor (paramsXml ("<PARAM id=\"noSuchThing\" value=\"3\"/>"
                                          "<PARAM value=\"50\"/>"
                                          "<OTHER id=\"mix\" value=\"20\"/>"
                                          "<PARAM id=\"mix\" value=\"25\"/>"));
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (value (processor, "mix"), 25.0f);
    // Output was -6 but is absent from the blob, so it returns to its default of 0 dB.
    EXPECT_FLOAT_EQ (value (processor, "output"), 0.0f);
    EXPECT_FLOAT_EQ (ProcessorInspector::pullSettings (processor).outputGainDb, 0.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    // The resave holds exactly numParameters children, so none of the skipped elements is written
    // back.
    EXPECT_EQ (xml->getNumChildElements(), grumvale::numParameters) << "nothing foreign is carried into the next save";
}
