#pragma once

#include "core/EngineSection.h"
#include "core/WakeSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace grumvale
{

// Changes of oversampling and of the Bass Stack's quality while audio runs.
// What they need (an oversampler, a pair of pitch shifters) is built off the
// audio thread: at once when the change comes from the message thread,
// otherwise by a builder thread that sleeps until it is woken. The audio
// thread takes the newest configuration at the start of a block, fades its
// output out, puts the parts in between two blocks and fades in again; it
// never waits, allocates or frees. The builder frees what was let go of and
// resets the shifters the Bass Stack set aside.
class ChainRebuilder
{
public:
    // `tellHost` runs on the message thread whenever the latency or the
    // host's view of the plug-in changed; it is given the new latency.
    ChainRebuilder (EngineSection& section, std::function<void (int latency)> tellHost);
    ~ChainRebuilder();

    // Message thread. A preparation holds the returned lock throughout: the
    // builder waits for the new chain, and nothing built for the old one is
    // used. `endPreparation` records what the prepared chain is.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> beginPreparation();
    void endPreparation (double sampleRate, int order);

    // Any thread: the chain should run at this oversampling order and the
    // Bass Stack's requested quality. `alsoTellHost` tells the host even when
    // nothing needs building (a quality change alters what it shows).
    void request (int order, bool alsoTellHost = false);

    // Audio thread, at the start and the end of every block. `endBlock` fades
    // the output around a swap and returns true when it put a configuration in.
    void beginBlock() noexcept;
    bool endBlock (juce::AudioBuffer<float>& buffer) noexcept;

private:
    class Builder : public juce::Thread
    {
    public:
        explicit Builder (ChainRebuilder& r)
            : juce::Thread ("Grumvale chain builder"),
              owner (r)
        {
        }
        void run() override;

    private:
        ChainRebuilder& owner;
    };

    class HostNotice : public juce::AsyncUpdater
    {
    public:
        explicit HostNotice (ChainRebuilder& r)
            : owner (r)
        {
        }
        void handleAsyncUpdate() override { owner.tellHost (owner.latencyToReport.load()); }

    private:
        ChainRebuilder& owner;
    };

    bool onMessageThread() const noexcept;
    void service();
    void buildLocked();
    void dropConfigurationsLocked() noexcept;
    void deleteRetiredLocked() noexcept;
    void retire (ChainConfiguration* configuration) noexcept;

    EngineSection& section;
    std::function<void (int)> tellHost;
    const juce::Thread::ThreadID messageThread;

    // Hand-over between the builder and the audio thread: the newest
    // configuration not yet taken, the one the audio thread holds while the
    // output fades out for it, and those it has let go of.
    std::atomic<ChainConfiguration*> pending { nullptr };
    ChainConfiguration* incoming = nullptr;
    std::atomic<ChainConfiguration*> retired { nullptr };
    juce::SmoothedValue<float> restartFade { 1.0f };

    // Guarded by buildMutex: what the chain will be once everything built is
    // in, and whether there is a prepared chain to build for. Recursive,
    // because a preparation may restore a state whose listeners ask for builds.
    std::recursive_mutex buildMutex;
    bool chainPrepared = false;
    int configuredOrder = 0, configuredQuality = 0, configuredBassLatency = 0;
    double configuredResamplingLatency = 0.0;

    std::atomic<int> wantedOrder { 0 };
    std::atomic<int> latencyToReport { 0 };
    std::atomic<bool> hostNoticeDue { false };
    HostNotice hostNotice { *this };
    WakeSignal wake;
    Builder builder { *this };
};

} // namespace grumvale
