// Changes of `oversample`, `quality` and `bassStackQuality` while audio runs.
// Whatever they need (an oversampler, a pair of pitch shifters) is built off
// the audio thread: at once on the message thread, or by the builder thread
// when the change came with the host's automation on the audio thread. The
// audio thread takes the newest configuration at the start of a block, fades
// its output out, swaps the parts in between two blocks and fades in again.
// It never waits for a lock and never allocates or frees; the builder frees
// what it let go of. The host hears of a new latency from the message thread.

#include "core/PluginProcessor.h"

void GrumvaleAudioProcessor::ChainBuilder::run()
{
    while (! threadShouldExit())
    {
        owner.serviceChain();
        wait (20);
    }
}

void GrumvaleAudioProcessor::requestChainChange()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const std::lock_guard<std::recursive_mutex> lock (buildMutex);
        buildChainLocked (true);
    }
    // Otherwise the builder, which looks every 20 ms, takes it up: the audio
    // thread signals nothing that could make it wait.
}

void GrumvaleAudioProcessor::serviceChain()
{
    const std::lock_guard<std::recursive_mutex> lock (buildMutex);

    for (auto* retired = retiredConfigurations.exchange (nullptr, std::memory_order_acquire); retired != nullptr;)
    {
        auto* next = retired->nextRetired;
        delete retired;
        retired = next;
    }

    bassStack.resetIdleShifters();
    buildChainLocked (false);

    if (hostNoticeDue.exchange (false))
        hostNotice.triggerAsyncUpdate();
}

void GrumvaleAudioProcessor::buildChainLocked (bool onMessageThread)
{
    if (! chainPrepared)
        return;

    const int order = juce::jlimit (0, maxOrder, oversampleIndex.load());
    const int quality = bassStack.getQuality();
    if (order == configuredOrder && quality == configuredQuality)
        return;

    auto configuration = std::make_unique<ChainConfiguration>();
    if (order != configuredOrder)
    {
        configuration->changesOrder = true;
        configuration->order = order;
        if (order >= 1)
            configuration->oversampler = makeOversampler (order, false, preparedBlockSize);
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
    if (std::unique_ptr<ChainConfiguration> untaken { pendingConfiguration.exchange (nullptr, std::memory_order_acq_rel) })
    {
        if (! configuration->changesOrder && untaken->changesOrder)
        {
            configuration->changesOrder = true;
            configuration->order = untaken->order;
            configuration->oversampler = std::move (untaken->oversampler);
        }
        if (configuration->shifters == nullptr)
            configuration->shifters = std::move (untaken->shifters);
    }

    pendingConfiguration.store (configuration.release(), std::memory_order_release);

    latencyToReport.store (latencyFor (configuredBassLatency, configuredResamplingLatency));
    if (onMessageThread)
        deliverHostNotice();
    else
        hostNoticeDue.store (true);
}

// A quality change tells the host that its details changed, from the message thread.
void GrumvaleAudioProcessor::noteHostDisplayChange()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        deliverHostNotice();
    else
        hostNoticeDue.store (true);
}

void GrumvaleAudioProcessor::deliverHostNotice()
{
    setLatencySamples (latencyToReport.load());
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}
                           .withLatencyChanged (true)
                           .withParameterInfoChanged (true)
                           .withProgramChanged (true));
}

void GrumvaleAudioProcessor::dropConfigurationsLocked() noexcept
{
    delete pendingConfiguration.exchange (nullptr);
    delete incomingConfiguration;
    incomingConfiguration = nullptr;
    for (auto* retired = retiredConfigurations.exchange (nullptr); retired != nullptr;)
    {
        auto* next = retired->nextRetired;
        delete retired;
        retired = next;
    }
}

// Audio thread, at the start of a block.
void GrumvaleAudioProcessor::takeConfiguration() noexcept
{
    if (incomingConfiguration == nullptr)
        incomingConfiguration = pendingConfiguration.exchange (nullptr, std::memory_order_acquire);

    if (incomingConfiguration != nullptr)
        restartFade.setTargetValue (0.0f);
}

// Audio thread, between two blocks, with the output faded out.
void GrumvaleAudioProcessor::installConfiguration (ChainConfiguration& configuration) noexcept
{
    if (configuration.changesOrder)
    {
        std::swap (oversampler, configuration.oversampler);
        currentOrder = configuration.order;
        publishedOversampler.store (oversampler.get(), std::memory_order_release);
        prepareSeriesSection (currentOrder);
        paddingDelay.reset();
    }

    if (configuration.shifters != nullptr)
        bassStack.installShifters (configuration.shifters);

    alignPaths();

    if (configuration.changesOrder)
        oversamplingOrder.store (currentOrder >= 1 ? currentOrder : -1, std::memory_order_release);
}

void GrumvaleAudioProcessor::retire (ChainConfiguration* configuration) noexcept
{
    auto* head = retiredConfigurations.load (std::memory_order_relaxed);
    do
        configuration->nextRetired = head;
    while (! retiredConfigurations.compare_exchange_weak (head, configuration, std::memory_order_release,
                                                          std::memory_order_relaxed));
}
