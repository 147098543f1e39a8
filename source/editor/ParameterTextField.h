#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

namespace grumvale
{

// A field that shows a parameter's value as text and takes a typed one: a
// click opens it with the bare number selected; a committed entry the parser
// accepts is clamped to the range, snapped to the parameter's step and sent
// to the host as one gesture; anything else shows the current value again.
class ParameterTextField : public juce::Label
{
public:
    using Format = std::function<juce::String (float plainValue)>;
    using Parse = std::function<std::optional<double> (const juce::String&)>;

    ParameterTextField (juce::RangedAudioParameter&, Format, Parse);

    // Rewrites the text from the parameter, unless the field is being typed into.
    void refresh();

    // Entry rules: the level fields take only a plain signed decimal; the
    // frequency field drops anything else first ("90 Hz" reads 90).
    static std::optional<double> parsePlainNumber (const juce::String&);
    static std::optional<double> parseNumberIgnoringOtherCharacters (const juce::String&);

protected:
    void editorShown (juce::TextEditor*) override;
    void textWasEdited() override;

private:
    float plainValue() const;

    juce::RangedAudioParameter& parameter;
    Format format;
    Parse parse;
};

// Two decimals, with a tiny negative value shown as 0.00 rather than -0.00.
juce::String formatTwoDecimals (float value);

} // namespace grumvale
