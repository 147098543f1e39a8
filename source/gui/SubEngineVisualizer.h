#pragma once

#include "gui/ScopeVisualizer.h"

namespace grumvale
{

class SubEngine;

// A circle whose rim the Sub Engine's voice pushes outward, up to 1.4 times its
// radius at full scale: 32 points down each side, mirrored. While the mix is
// off it is a plain circle.
class SubEngineVisualizer : public ScopeVisualizer
{
public:
    SubEngineVisualizer();

    void setEngine (const SubEngine* source) noexcept;

    void paint (juce::Graphics&) override;

private:
    bool hasEngine() const noexcept override { return engine != nullptr; }
    void copyRing (int lane, float* destination, int count) const noexcept override;
    bool buildFigures() override;

    float radius() const noexcept;

    const SubEngine* engine = nullptr;
    std::array<juce::Path, 2> sides;
};

} // namespace grumvale
