/*
 * Rebuilds the engine chain's oversampler and Bass Stack shifters while audio runs, and hands each
 * result to the audio thread through lock-free atomics. A request builds at once on the message
 * thread; otherwise the builder thread builds when woken. The audio thread takes the pending
 * configuration in beginBlock, fades out, installs it in endBlock and pushes it onto a retired
 * list that the builder frees. Under buildMutex, configuredOrder and configuredQuality track what
 * the chain will be once everything built is in, so repeated requests build nothing.
 */
#include "core/ChainRebuilder.h"

#include "engines/EngineSettings.h"

namespace grumvale
{

namespace
{
juce::Thread::ThreadID currentMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // Without a MessageManager the thread stays null, so onMessageThread is always false and every
    // request goes to the builder.
    return messageManager != nullptr ? messageManager->getCurrentMessageThread() : nullptr;
}
} // namespace

// The message thread is noted once, where the plug-in is made: asking JUCE
// later takes a lock, which the audio thread must not.
ChainRebuilder::ChainRebuilder (EngineSection& s, std::function<void (int)> notice)
    : section (s),
      tellHost (std::move (notice)),
      messageThread (currentMessageThread())
{
    // The Bass Stack's idle shifters are reset by service on the builder thread, which this
    // callback wakes.
    section.engines.bassStack.resetIdleShiftersElsewhere ([this] { wake.post(); });
}

ChainRebuilder::~ChainRebuilder()
{
    builder.signalThreadShouldExit();
    // Posting after the exit flag lets the builder's wait return and see that flag, so stopThread
    // does not run into its timeout.
    wake.post();
    builder.stopThread (10000);
    hostNotice.cancelPendingUpdate();

    const std::lock_guard<std::recursive_mutex> lock (buildMutex);
    dropConfigurationsLocked();
}

bool ChainRebuilder::onMessageThread() const noexcept
{
    return messageThread != nullptr && juce::Thread::getCurrentThreadId() == messageThread;
}

void ChainRebuilder::Builder::run()
{
    for (;;)
    {
        owner.wake.wait();
        if (threadShouldExit())
            return;
        owner.service();
    }
}

std::unique_lock<std::recursive_mutex> ChainRebuilder::beginPreparation()
{
    std::unique_lock<std::recursive_mutex> lock (buildMutex);
    // Configurations built for the old chain are dropped, and while chainPrepared is false
    // buildLocked does nothing until endPreparation.
    dropConfigurationsLocked();
    chainPrepared = false;
    return lock;
}

void ChainRebuilder::endPreparation (double sampleRate, int order)
{
    const std::lock_guard<std::recursive_mutex> lock (buildMutex);
    const auto* oversampler = section.getOversampler();

    // Recording the prepared order and quality means a later request for the same ones builds
    // nothing.
    configuredOrder = order;
    wantedOrder.store (order);
    configuredQuality = section.engines.bassStack.getShifterQuality();
    configuredBassLatency = section.engines.bassStack.getLatencySamples();
    configuredResamplingLatency = oversampler != nullptr ? (double) oversampler->getLatencyInSamples() : 0.0;
    latencyToReport.store (EngineSection::latencyFor (configuredBassLatency, configuredResamplingLatency));

    restartFade.reset (sampleRate, engine::switchFadeSeconds);
    restartFade.setCurrentAndTargetValue (1.0f);
    chainPrepared = true;

    if (! builder.isThreadRunning())
        builder.startThread();
}

void ChainRebuilder::request (int order, bool alsoTellHost)
{
    wantedOrder.store (order);
    if (alsoTellHost)
        hostNoticeDue.store (true);

    if (onMessageThread())
    {
        const std::lock_guard<std::recursive_mutex> lock (buildMutex);
        buildLocked();
        // buildLocked sets hostNoticeDue whenever it built, so the host hears of any build as well
        // as of an alsoTellHost request.
        if (hostNoticeDue.exchange (false))
            tellHost (latencyToReport.load());
    }
    else
    {
        wake.post();
    }
}

void ChainRebuilder::service()
{
    const std::lock_guard<std::recursive_mutex> lock (buildMutex);
    deleteRetiredLocked();
    section.engines.bassStack.resetIdleShifters();
    buildLocked();

    // Off the message thread, the async update carries the notice to the message thread.
    if (hostNoticeDue.exchange (false))
        hostNotice.triggerAsyncUpdate();
}

void ChainRebuilder::buildLocked()
{
    if (! chainPrepared)
        return;

    auto& bassStack = section.engines.bassStack;
    const int order = juce::jlimit (0, EngineSection::maxOrder, wantedOrder.load());
    const int quality = bassStack.getQuality();
    if (order == configuredOrder && quality == configuredQuality)
        return;

    auto configuration = std::make_unique<ChainConfiguration>();
    if (order != configuredOrder)
    {
        configuration->changesOrder = true;
        configuration->order = order;
        // Order 0 runs without an oversampler, so its resampling latency is 0.
        if (order >= 1)
            configuration->oversampler = section.makeOversampler (order);
        configuredOrder = order;
        configuredResamplingLatency = configuration->oversampler != nullptr
                                          ? (double) configuration->oversampler->getLatencyInSamples()
                                          : 0.0;
    }
    if (quality != configuredQuality)
    {
        configuration->shifters = bassStack.makeShifters (quality);
        configuredQuality = quality;
        configuredBassLatency = configuration->shifters->latency;
    }

    // A configuration the audio thread has not taken yet hands over the parts
    // this one does not replace.
    if (std::unique_ptr<ChainConfiguration> untaken { pending.exchange (nullptr, std::memory_order_acq_rel) })
    {
        // Example: an untaken order change to 2 followed by a quality-only change yields one
        // configuration with order 2, its oversampler and the new shifters.
        if (! configuration->changesOrder && untaken->changesOrder)
        {
            configuration->changesOrder = true;
            configuration->order = untaken->order;
            configuration->oversampler = std::move (untaken->oversampler);
        }
        if (configuration->shifters == nullptr)
            configuration->shifters = std::move (untaken->shifters);
    }

    // The release store makes the filled-in configuration visible to the audio thread's acquire
    // exchange.
    pending.store (configuration.release(), std::memory_order_release);
    latencyToReport.store (EngineSection::latencyFor (configuredBassLatency, configuredResamplingLatency));
    hostNoticeDue.store (true);
}

void ChainRebuilder::dropConfigurationsLocked() noexcept
{
    delete pending.exchange (nullptr);
    delete incoming;
    incoming = nullptr;
    deleteRetiredLocked();
}

void ChainRebuilder::deleteRetiredLocked() noexcept
{
    for (auto* configuration = retired.exchange (nullptr, std::memory_order_acquire); configuration != nullptr;)
    {
        auto* next = configuration->nextRetired;
        delete configuration;
        configuration = next;
    }
}

void ChainRebuilder::beginBlock() noexcept
{
    // While a configuration waits for the fade, newer ones stay pending and are merged by
    // buildLocked.
    if (incoming == nullptr)
        incoming = pending.exchange (nullptr, std::memory_order_acquire);

    if (incoming != nullptr)
        restartFade.setTargetValue (0.0f);
}

// A new configuration goes in once the output has faded out for it, and the
// output fades in again from the next block.
bool ChainRebuilder::endBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Gain is applied while fading or while held at 0; at full level the buffer is left untouched.
    if (restartFade.isSmoothing() || restartFade.getTargetValue() < 1.0f)
        restartFade.applyGain (buffer, buffer.getNumSamples());

    // Installing waits until the fade has reached 0, so the swap happens while the output is
    // silent.
    if (incoming == nullptr || restartFade.isSmoothing())
        return false;

    section.install (*incoming);
    retire (incoming);
    incoming = nullptr;
    restartFade.setTargetValue (1.0f);
    return true;
}

void ChainRebuilder::retire (ChainConfiguration* configuration) noexcept
{
    auto* head = retired.load (std::memory_order_relaxed);
    do
        configuration->nextRetired = head;
    while (! retired.compare_exchange_weak (head, configuration, std::memory_order_release, std::memory_order_relaxed));

    // Waking the builder lets it free retired configurations off the audio thread.
    wake.post();
}

} // namespace grumvale
