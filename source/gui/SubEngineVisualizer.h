#pragma once

#include "engines/ScopeRing.h"
#include "gui/ScopeVisualizer.h"

namespace grumvale
{

// A circle whose rim the Sub Engine's voice pushes outward, up to 1.4 times its
// radius at full scale: 32 points down each side, mirrored. While the mix is
// off it is a plain circle.
class SubEngineVisualizer : public ScopeVisualizer
{
public:
    SubEngineVisualizer();

    // The engine's published scope, which is all this reads of it; none draws a grey stand-in.
    template <typename Engine>
    void setEngine (const Engine* source) noexcept
    {
        setScope (source != nullptr ? &source->getScope() : nullptr);
    }
    void setScope (const ScopeRing<1>* source) noexcept;

    void paint (juce::Graphics&) override;

private:
    bool hasEngine() const noexcept override { return scope != nullptr; }
    void copyRing (int lane, float* destination, int count) const noexcept override;
    bool buildFigures() override;

    float radius() const noexcept;

    const ScopeRing<1>* scope = nullptr;
    std::array<juce::Path, 2> sides;
};

} // namespace grumvale
