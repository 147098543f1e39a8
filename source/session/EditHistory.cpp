#include "session/EditHistory.h"

namespace grumvale
{

EditHistory::EditHistory (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    for (int i = 0; i < numParameters; ++i)
        parameters.getParameter (parameterIdString (i))->addListener (this);
}

EditHistory::~EditHistory()
{
    for (int i = 0; i < numParameters; ++i)
        parameters.getParameter (parameterIdString (i))->removeListener (this);
}

void EditHistory::parameterGestureChanged (int, bool starting)
{
    if (applying)
        return;
    starting ? beginEdit() : endEdit();
}

void EditHistory::beginEdit()
{
    if (depth++ == 0)
        beforeEdit = takeSnapshot (parameters);
}

// Only a step that changed something is kept; the window's page is a place
// to look, not an edit.
void EditHistory::endEdit()
{
    if (depth == 0 || --depth > 0)
        return;

    const auto after = takeSnapshot (parameters);
    if (! differsBeyondPage (beforeEdit, after))
        return;

    undoSteps.push_back ({ beforeEdit, after });
    if (undoSteps.size() > maximumSteps)
        undoSteps.pop_front();
    redoSteps.clear();
}

void EditHistory::undo() { move (undoSteps, redoSteps, false); }

void EditHistory::redo() { move (redoSteps, undoSteps, true); }

// Takes the newest step of one list, applies its before or after values, and
// hands it to the other list.
void EditHistory::move (std::deque<Step>& from, std::deque<Step>& to, bool forward)
{
    if (from.empty() || depth > 0)
        return;
    const auto step = from.back();
    from.pop_back();
    apply (step, forward ? step.after : step.before);
    to.push_back (step);
}

// Only what the step changed is put back: a parameter the host has automated
// since keeps the host's value. The history does not record what it applies.
void EditHistory::apply (const Step& step, const ParameterSnapshot& values)
{
    auto target = takeSnapshot (parameters);
    for (size_t i = 0; i < target.size(); ++i)
        if (step.before[i] != step.after[i])
            target[i] = values[i];

    const juce::ScopedValueSetter<bool> quiet (applying, true);
    applySnapshot (parameters, target, true);
}

} // namespace grumvale
