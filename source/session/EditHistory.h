#pragma once

#include "state/ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>

namespace grumvale
{

// Undo and redo of what the window does to the parameters. The window's
// controls, like everything of the plug-in's own that changes a parameter,
// wrap the change in a gesture; a host's automation does not, so it is never
// recorded. Gestures that overlap or nest, and a whole preset load wrapped
// in `beginEdit` / `endEdit`, make one step. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditHistory (juce::AudioProcessorValueTreeState&);
    ~EditHistory() override;

    void beginEdit();
    void endEdit();

    // Runs `edit` as one step, however many parameters it changes, and returns
    // what it returns.
    template <typename Edit>
    auto asOneStep (Edit&& edit)
    {
        const ScopedEdit scope (*this);
        return edit();
    }

    bool canUndo() const noexcept { return ! undoSteps.empty(); }
    bool canRedo() const noexcept { return ! redoSteps.empty(); }
    void undo();
    void redo();

    // The oldest steps go first.
    static constexpr size_t maximumSteps = 100;

private:
    struct ScopedEdit
    {
        explicit ScopedEdit (EditHistory& h)
            : history (h)
        {
            history.beginEdit();
        }
        ~ScopedEdit() { history.endEdit(); }
        EditHistory& history;
    };

    struct Step
    {
        ParameterSnapshot before, after;
    };

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override;

    void move (std::deque<Step>& from, std::deque<Step>& to, bool forward);
    void apply (const Step&, const ParameterSnapshot& values);

    juce::AudioProcessorValueTreeState& parameters;
    std::deque<Step> undoSteps, redoSteps;
    ParameterSnapshot beforeEdit {};
    int depth = 0;
    bool applying = false;
};

} // namespace grumvale
