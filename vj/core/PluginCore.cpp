/*
 * Runs the processor's life cycle and passes control between the host, the audio thread and the
 * message thread. Construction joins a process-wide set of live cores, installs the first setup
 * and only then wires the notifiers; when it stops early, slotMixer stays null, which is why it is
 * tested before use. In each block the audio thread takes in host values, latency and tempo before
 * it renders, while news for listeners leaves through notifiers. Host values and host states are
 * stamped by one clock, so the later of the two wins. A state set off the message thread waits
 * under hostStateLock until its load has finished there.
 */
#include "vj/core/PluginCore.h"

#include "vj/core/FailedAudioProcessor.h"
#include "vj/core/PluginAutomation.h"
#include "vj/core/PluginEditorComponent.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/SetupSlotMixer.h"
#include "vj/core/StateBlob.h"
#include "vj/core/base/Folders.h"
#include "vj/core/base/MessageThread.h"
#include "vj/presets/PresetManager.h"

namespace vj
{

namespace
{
/** The live cores of the process. Its lock is held while the set is read or changed and while the
    process-wide resources are created or deleted, so cores built at once on several threads see one
    creation, the first, and the others wait for it. */
struct LiveCores
{
    juce::CriticalSection lock;
    std::set<PluginCore*> cores;
};

LiveCores& liveCores()
{
    // A function-local static is built on first use, and C++ makes that thread-safe, so cores
    // created on several threads share one instance whatever the order of static initialisation.
    static LiveCores instance;
    return instance;
}

} // namespace

//==============================================================================
PluginCore::Settings::Settings()
    : busesProperties(BusesProperties()
                          .withInput("Input", juce::AudioChannelSet::stereo(), false)
                          .withOutput("Output", juce::AudioChannelSet::stereo(), false))
{
}

// Like the other with... methods, it changes a copy and returns it, so calls can be chained and
// the object they start from keeps its values.
PluginCore::Settings PluginCore::Settings::withBusesProperties(const BusesProperties& p) const
{
    auto s = *this;
    s.busesProperties = p;
    return s;
}

PluginCore::Settings PluginCore::Settings::withoutHostPosition() const
{
    auto s = *this;
    s.followsHostPosition = false;
    return s;
}

PluginCore::Settings PluginCore::Settings::withoutUndoRecording() const
{
    auto s = *this;
    s.recordsUndo = false;
    return s;
}

PluginCore::Settings PluginCore::Settings::withLatencyReporting() const
{
    auto s = *this;
    s.reportsLatency = true;
    return s;
}

PluginCore::Settings PluginCore::Settings::withSpilloverSlotCount(int count) const
{
    auto s = *this;
    // A negative count becomes 0: -3 gives 0, while 2 stays 2.
    s.spilloverSlotCount = juce::jmax(0, count);
    return s;
}

PluginCore::Settings PluginCore::Settings::withSetupFactory(SetupFactory factory) const
{
    auto s = *this;
    s.setupFactory = std::move(factory);
    return s;
}

PluginCore::Settings PluginCore::Settings::withResourcesFactory(std::function<void()> factory) const
{
    auto s = *this;
    s.resourcesFactory = std::move(factory);
    return s;
}

PluginCore::Settings PluginCore::Settings::withName(const juce::String& productName) const
{
    auto s = *this;
    s.name = productName;
    return s;
}

//==============================================================================
PluginCore::PluginCore(const Settings& settings)
    : juce::AudioProcessor(settings.busesProperties), name(settings.name),
      setupFactory(settings.setupFactory), reportsLatency(settings.reportsLatency),
      followsHostPosition(settings.followsHostPosition), recordsUndo(settings.recordsUndo)
{
    // -1 marks a controller that has not been received yet; real controller values are 0 to 127,
    // so the two cannot be confused.
    for (auto& v : lastControllerValues)
        v.store(-1);
    tapDetector.setRequiredTaps(3);
    tapDetector.setTimeout(3000);

    {
        auto& live = liveCores();
        const juce::ScopedLock sl(live.lock);
        // The factory runs only while no core is live. A core that fails below never enters the
        // set, so the next one built while it is empty tries the factory again.
        if (live.cores.empty() && settings.resourcesFactory)
        {
            settings.resourcesFactory();
            if (PluginResources::isReady() && wrapperType == wrapperType_VST)
                recordPluginPath("Vireon", "Tavi Vantor");
        }

        // Leaving here keeps slotMixer null and joinedLiveCores false: getEffectiveProcessor()
        // then answers with the fallback, and the destructor leaves the resources alone.
        if (!PluginResources::isReady() || !setupFactory)
            return;
        live.cores.insert(this);
        joinedLiveCores = true;
    }

    slotMixer = std::make_unique<SetupSlotMixer>(static_cast<SetupSlotMixer::SwapHooks*>(this),
                                                 settings.spilloverSlotCount);
    // The first setup goes in with null hooks, unlike later swaps. The derived part of the object
    // does not exist yet, so a virtual hook called now would reach only the base version.
    slotMixer->setPendingSetup(setupFactory());
    slotMixer->installPendingSetup(nullptr);
    // Later swaps pass this object as the hooks. processBlock services this call at the start of
    // each block, before it asks for the current setup.
    slotMixer->getSwapCall().callback = [this](juce::AudioProcessor*)
    { slotMixer->installPendingSetup(static_cast<SetupSlotMixer::SwapHooks*>(this)); };

    resetUndoHistory("Default state");
    // The setup is used without a null test, so this must stay after the installation above.
    stateReader = getSetup()->createStateReader();
    // Some hosts read the latency before they prepare the plug-in.
    if (reportsLatency)
        updateLatencyOnMessageThread_(0);

    hostEvents.setProcessor(this);
    hostEvents.setDelegate(this);

    bpmNotifier.onNotify = [this] { callListeners_([this](Listener& l) { l.bpmChanged(*this); }); };
    // The latency is read when the callback runs, not when it is triggered, so several changes in
    // between end in one report of the newest value.
    latencyNotifier.onNotify = [this] { setLatencySamples(reportedLatency.load()); };
    busesLayoutNotifier.onUpdate = [this]
    { callListeners_([this](Listener& l) { l.busesLayoutChanged(*this); }); };
    sampleRateNotifier.onUpdate = [this]
    { callListeners_([this](Listener& l) { l.sampleRateChanged(*this); }); };
}

PluginCore::~PluginCore()
{
    // Delegate and callbacks refer to this object, so they are detached before anything they reach
    // is destroyed.
    hostEvents.setDelegate(nullptr);
    bpmNotifier.onNotify = nullptr;
    latencyNotifier.onNotify = nullptr;
    busesLayoutNotifier.cancelPendingUpdate();
    sampleRateNotifier.cancelPendingUpdate();

    if (!joinedLiveCores)
        return;

    // The setups go while the resources still exist; the block below may delete those.
    slotMixer.reset();

    auto& live = liveCores();
    const juce::ScopedLock sl(live.lock);
    live.cores.erase(this);
    // With cores A and B alive, destroying A leaves B in the set and the resources stay;
    // destroying B empties it and deletes them. The lock keeps a core under construction from
    // joining in between.
    if (live.cores.empty())
        delete PluginResources::getInstance();
}

// Must run after the constructor has finished, because acceptsMidi() is virtual and would
// otherwise not answer for the product. The null test on vst3MidiControllers makes a second call
// harmless: the controllers are created once.
void PluginCore::markInitialised()
{
    initialised = true;
    if (wrapperType == wrapperType_VST3 && acceptsMidi() && slotMixer != nullptr &&
        vst3MidiControllers == nullptr)
    {
        vst3MidiControllers = std::make_unique<Vst3MidiControllers>(*this);
        // Space is reserved here, off the audio thread, because processBlock fills this buffer
        // with controller changes.
        vst3ControllerMidi.ensureSize(HostEventsReceiver::kMidiSlotBytes);
    }
}

std::int32_t PluginCore::queryIEditController(const Steinberg::TUID interfaceId, void** object)
{
    // Until markInitialised() has created the controllers, and in formats other than VST3, JUCE's
    // own answer is given.
    if (vst3MidiControllers != nullptr)
        return vst3MidiControllers->queryInterface(interfaceId, object);
    return juce::VST3ClientExtensions::queryIEditController(interfaceId, object);
}

std::int32_t PluginCore::queryIAudioProcessor(const Steinberg::TUID interfaceId, void** object)
{
    if (vst3MidiControllers != nullptr)
        return vst3MidiControllers->queryInterface(interfaceId, object);
    return juce::VST3ClientExtensions::queryIAudioProcessor(interfaceId, object);
}

// The first call decides for good. If it comes before markInitialised(), the fallback is cached
// and stays the answer even when the core is initialised later.
juce::AudioProcessor* PluginCore::getEffectiveProcessor()
{
    if (auto* cached = effectiveProcessor.load())
        return cached;

    juce::AudioProcessor* answer = this;
    // The fallback takes ownership of this core, and release() hands the fallback to the caller.
    // From then on the core is deleted through the fallback, not directly.
    if (!(initialised && PluginResources::isReady() && slotMixer != nullptr))
        answer = createFailedAudioProcessor(std::unique_ptr<juce::AudioProcessor>(this)).release();
    effectiveProcessor.store(answer);
    return answer;
}

juce::AudioProcessor* PluginCore::getCachedEffectiveProcessor() const noexcept
{
    // Reads the cache without making the decision, so the audio thread can call it and never
    // causes a fallback to be created.
    auto* cached = effectiveProcessor.load();
    return cached != nullptr ? cached : const_cast<PluginCore*>(this);
}

void PluginCore::addAutomation(PluginAutomation* automation)
{
    if (automation == nullptr)
        return;
    // JUCE's addParameter takes ownership; the vector below only keeps a plain pointer for access
    // by index.
    addParameter(automation);
    automations.push_back(automation);
    automation->addedToCore();
    // The whole list is sent again after each addition, so that an index means the same automation
    // to the setup and to takeHostValuesFromAudioThread_().
    if (auto* setup = getSetup())
        setup->prepareAudioThreadParameters(automationRefs_());
}

// Runs apply exactly once on either path. When the setup takes this parameter's host values on the
// audio thread, the parameter is marked around the call, so that the engine's value is left to
// that thread.
void PluginCore::applyHostValueLeavingEngine(const ParameterRef& ref, const std::function<void()>& apply)
{
    auto* setup = getSetup();
    if (setup == nullptr || !setup->takesHostValuesOnAudioThread(ref))
    {
        apply();
        return;
    }
    // The setup is given the address of ref, so the mark has to be cleared before this method
    // returns.
    setup->leaveEngineToAudioThread(&ref);
    apply();
    setup->leaveEngineToAudioThread(nullptr);
}

std::vector<ParameterRef> PluginCore::automationRefs_() const
{
    std::vector<ParameterRef> refs;
    for (auto* automation : automations)
    {
        const auto* ref = automation->getParameterRef();
        // An automation without a reference still gets an empty entry to hold its place: if the
        // second of three has none, the third keeps index 2.
        refs.push_back(ref != nullptr ? *ref : ParameterRef());
    }
    return refs;
}

PluginSetup* PluginCore::getSetup() const
{
    return slotMixer != nullptr ? slotMixer->getCurrentSetup() : nullptr;
}

void PluginCore::setFeedSpilloverWithSilence(bool feedWithSilence)
{
    if (slotMixer != nullptr)
        slotMixer->setFeedSpilloverWithSilence(feedWithSilence);
}

bool PluginCore::wasProcessedWithin(int milliseconds) const
{
    const auto last = lastProcessMs.load();
    if (last == 0)
        return false;
    // The unsigned subtraction survives the counter's wrap: a last time of 4294967290 and a
    // current time of 10 give 16 ms.
    return static_cast<int>(juce::Time::getMillisecondCounter() - last) < milliseconds;
}

int PluginCore::getLastControllerValue(int controllerNumber) const
{
    // A number outside 0 to 127 reads as -1, the same answer as a controller not received yet.
    if (controllerNumber < 0 || controllerNumber >= static_cast<int>(lastControllerValues.size()))
        return -1;
    return lastControllerValues[(size_t)controllerNumber].load();
}

//==============================================================================
void PluginCore::prepareToPlay(double newSampleRate, int maximumBlockSize)
{
    // Layout and sample rate reach the setup first, because the engine preparation and the latency
    // query below depend on them.
    updateLayout_();
    updateSampleRate_(static_cast<float>(newSampleRate));
    // Input and output share one buffer, so the mixer is prepared for the larger side: one input
    // and two outputs give 2 channels.
    if (slotMixer != nullptr)
        slotMixer->prepare(juce::jmax(getTotalNumInputChannels(), getTotalNumOutputChannels()),
                           maximumBlockSize);
    hostEvents.prepare(newSampleRate, maximumBlockSize);

    // Hosts read the latency once they have activated the plug-in: it must be right on return,
    // without waiting for the message thread. The engine takes every pending value first.
    if (reportsLatency)
        if (auto* setup = getSetup())
        {
            setup->prepareEngine();
            updateLatencyOnMessageThread_(maximumBlockSize);
        }
}

void PluginCore::updateLatencyOnMessageThread_(int blockSize)
{
    const int latency = getSetup()->getLatency(blockSize);
    // Also recorded for the audio thread, so the next block with the same latency reports nothing.
    reportedLatency.store(latency);
    setLatencySamples(latency);
}

void PluginCore::processorLayoutsChanged()
{
    updateLayout_();
}

void PluginCore::updateLayout_()
{
    const auto layout = getBusesLayout();
    // prepareToPlay and processorLayoutsChanged both come here; whichever is second finds the
    // layout unchanged and neither bothers the setup nor notifies again.
    if (layout == busesLayout)
        return;
    busesLayout = layout;
    if (auto* setup = getSetup())
        setup->setBusesLayout(layout);
    busesLayoutNotifier.trigger();
}

void PluginCore::updateSampleRate_(float rate)
{
    if (rate == sampleRate)
        return;
    // The stored rate starts at 0, so the first real rate passes the test above and reaches the
    // setup.
    sampleRate = rate;
    if (auto* setup = getSetup())
        setup->setSampleRate(rate);
    sampleRateNotifier.trigger();
}

void PluginCore::updateLatencyFromAudioThread_(int blockSize)
{
    if (!reportsLatency)
        return;
    const int latency = getSetup()->getLatency(blockSize);
    // One atomic step stores the new latency and returns the old one. If 64 was reported and the
    // setup now says 128, the exchange returns 64 and the change is passed on; in the next block
    // it returns 128 and nothing happens.
    if (latency == reportedLatency.exchange(latency))
        return;
    // An offline render may read the latency as soon as this block returns, with no message
    // thread run in between; it is told on the render thread, as host events are offline.
    if (isNonRealtime())
        setLatencySamples(latency);
    else
        latencyNotifier.trigger();
}

void PluginCore::readHostTimeline_() noexcept
{
    auto* playHead = getPlayHead();
    // Without a play head or a position, the last known tempo and position stay in force.
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;

    // A host that gives a position but no tempo counts as 120 BPM.
    const auto bpm = static_cast<float>(position->getBpm().orFallback(120.0));
    if (bpm != hostBpm.load())
    {
        // Stored even when another tempo source is active, so a later switch to the host's tempo
        // finds the current value.
        hostBpm.store(bpm);
        if (bpmSource == kHostBpm)
            getSetup()->applyTempo(bpm);
        bpmNotifier.trigger();
    }

    // While the transport is stopped the position keeps its last value; the tempo above is
    // followed all the same.
    if (followsHostPosition && (position->getIsPlaying() || position->getIsRecording()))
    {
        // Quarter notes become units of four, whatever the time signature: 6.0 gives 1.5.
        const double bars = position->getPpqPosition().orFallback(0.0) * 0.25;
        if (bars != hostPosition.load())
        {
            hostPosition.store(bars);
            if (bpmSource == kHostBpm)
                getSetup()->setPosition(bars);
        }
    }
}

void PluginCore::takeHostValuesFromAudioThread_() noexcept
{
    auto* setup = getSetup();
    if (setup == nullptr)
        return;
    // Read once, so that all automations in this pass are judged against the same floor.
    const auto floor = hostValueFloor.load();
    for (size_t i = 0; i < automations.size(); ++i)
        if (const auto value = automations[i]->takeForAudioThread(floor))
            setup->applyHostValueFromAudioThread(i, *value);
}

void PluginCore::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decay tails flush to zero instead of computing with subnormals; the host's mode returns after.
    const juce::ScopedNoDenormals noDenormals;
    // Without a mixer there is nothing to render, so the host gets silence and not its own input
    // back.
    if (slotMixer == nullptr)
    {
        buffer.clear();
        return;
    }

    // Comes before the first getSetup(), because the swap callback can replace the current setup,
    // and the values, tempo and mode below must go to the one that renders this block.
    slotMixer->getSwapCall().serviceFromAudioThread(getCachedEffectiveProcessor(), true);
    // What the host set, on any thread, is heard from this block on, whether or not the message
    // thread has run since.
    takeHostValuesFromAudioThread_();

    const int numSamples = buffer.getNumSamples();
    // Asked after the host values are in, so a value that changes the latency is reported in the
    // same block.
    updateLatencyFromAudioThread_(numSamples);
    readHostTimeline_();
    if (PluginSetup* setup = getSetup())
        setup->applyNonRealtime(isNonRealtime());

    buffer.setNotClear();
    // An empty block still takes in host values, tempo and MIDI; only the rendering and the
    // processing time are left out.
    if (numSamples > 0)
    {
        // 0 is reserved for "not processed yet" in wasProcessedWithin(), so a counter that happens
        // to read 0 is stored as 1.
        lastProcessMs.store(juce::jmax(1u, juce::Time::getMillisecondCounter()));
        slotMixer->process(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples, busesLayout,
                           sampleRate);
    }

    // Controller changes are queued ahead of the block's own MIDI. Both go to the host events
    // receiver after the rendering and take no part in it.
    if (vst3MidiControllers != nullptr)
        for (int group = 0; group < Vst3MidiControllers::kGroups; ++group)
            if (vst3MidiControllers->takeChanges(group, vst3ControllerMidi))
                hostEvents.pushMidi(vst3ControllerMidi);
    if (acceptsMidi() && !midi.isEmpty())
        hostEvents.pushMidi(midi);
}

void PluginCore::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A buffer flagged as cleared is silent in all channels, so copying would change nothing.
    if (buffer.getNumSamples() == 0 || buffer.hasBeenCleared())
        return;
    const int numIn = getTotalNumInputChannels();
    // The buffer's channel count also limits the loop, so it cannot write beyond what the host
    // passed.
    const int numOut = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    // Input channels pass through untouched and further outputs repeat channel 0: with one input
    // and two outputs, channel 1 becomes a copy. Starting at 1 or later keeps channel 0 from being
    // copied onto itself when there are no inputs.
    for (int ch = juce::jmax(1, numIn); ch < numOut; ++ch)
        buffer.copyFrom(ch, 0, buffer, 0, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* PluginCore::createEditor()
{
    return new PluginEditorComponent(*this);
}

juce::Component* PluginCore::createEditorContent()
{
    auto* label = new juce::Label("editorContent", "Editor Content");
    label->setColour(juce::Label::textColourId, juce::Colours::red);
    label->setColour(juce::Label::outlineColourId, juce::Colours::red);
    label->setColour(juce::Label::backgroundColourId, juce::Colours::darkred);
    label->setJustificationType(juce::Justification::centred);
    label->setSize(300, 150);
    return label;
}

// Asks for confirmation unless a stored preference says otherwise; missing resources, missing
// preferences or an unset value all mean yes.
bool PluginCore::shouldConfirmLosingChanges() const
{
    auto* resources = PluginResources::getInstance();
    auto* prefs = resources != nullptr ? resources->getPreferences() : nullptr;
    if (prefs == nullptr)
        return true;
    const auto& value = prefs->getValue(PreferencesSet::kConfirmLosingChanges);
    // The void test is needed because an unset value would convert to false and turn the question
    // off.
    return value.isVoid() || static_cast<bool>(value);
}

void PluginCore::getStateInformation(juce::MemoryBlock& destData)
{
    // On the message thread, queued host events are handled first and pending host values after
    // them, so the setup is up to date before it is written. On other threads writeHostState_()
    // lays those values over the state instead.
    if (isOnMessageThread(true, true))
    {
        hostEvents.drain();
        for (auto* automation : automations)
            automation->applyPendingHostValue();
    }
    writeHostState_(destData);
}

void PluginCore::writeHostState_(juce::MemoryBlock& destData)
{
    // A host value the setup does not hold (one set during a gesture of the plug-in, or one still
    // waiting for the message thread) is the host's: it goes into the state over the setup's.
    // The host's values are read first: one the setup takes in meanwhile is in its XML as well.
    std::vector<PluginAutomation::HostValue> values;
    values.reserve(automations.size());
    for (auto* automation : automations)
        values.push_back(automation->getHostValue());

    // Held from the first look at the waiting state to the copy of its bytes, so
    // handleStateFromHost() cannot drop it in between.
    const juce::ScopedLock sl(hostStateLock);
    std::unique_ptr<juce::XmlElement> xml;
    const auto holdsHostValue = [&](size_t i)
    {
        // A waiting state with stamp 9 already covers a value stamped 7, but a value stamped 12
        // came after it and has to be laid over it.
        if (waitingHostState != nullptr)
            return !PluginAutomation::isLater(values[i].stamp, waitingHostState->stamp);
        return automations[i]->coreHolds(values[i]);
    };

    bool overlaid = false;
    for (size_t i = 0; i < automations.size(); ++i)
    {
        const auto* ref = automations[i]->getParameterRef();
        if (holdsHostValue(i) || ref == nullptr || stateReader == nullptr)
            continue;
        if (xml == nullptr)
        {
            // Built only when the first value needs it. The waiting state is copied, so the values
            // laid over it do not alter the original.
            xml = waitingHostState != nullptr ? std::make_unique<juce::XmlElement>(*waitingHostState->element)
                                              : createStateXml(kHostState);
            if (xml == nullptr)
                break;
        }
        stateReader->store(*xml, *ref, values[i].value);
        overlaid = true;
    }

    // A state the host set and nothing since is given back as the bytes it was.
    if (!overlaid && waitingHostState != nullptr)
    {
        destData = waitingHostState->bytes;
        return;
    }
    // Emptied first, so that if no XML can be made the host gets an empty block and not old
    // contents.
    destData.reset();
    if (xml == nullptr)
        xml = createStateXml(kHostState);
    if (xml != nullptr)
        StateBlob::write(*xml, destData);
}

void PluginCore::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Host values set before the state are older than its stamp and never applied after it. Off
    // the message thread the load waits for it, but what the host reads is the state's at once.
    const auto stamp = nextHostValueStamp();
    if (!isOnMessageThread(true, true))
        takeHostStateValues_(data, (size_t)sizeInBytes, stamp);
    // Pushed on both paths, including bytes that takeHostStateValues_() could not use; the load on
    // the message thread deals with those.
    hostEvents.pushState(data, sizeInBytes, stamp);
}

// Makes a state readable to the host before it is loaded: the automations take its values at once,
// and the state itself is kept for writeHostState_().
void PluginCore::takeHostStateValues_(const void* data, size_t size, std::uint32_t stamp)
{
    auto blob = StateBlob::read(data, size, wrapperType == wrapperType_VST3);
    if (blob.content != StateBlob::Content::xml)
        return;

    // The parsing above is done before the lock is taken, which keeps the time under it short.
    const juce::ScopedLock sl(hostStateLock);
    if (stateReader != nullptr)
    {
        // A text in the result is an error. The method then leaves the automations and any state
        // already waiting as they were.
        if (stateReader->read(*blob.element, kHostState).isNotEmpty())
            return;
        for (auto* automation : automations)
            if (const auto* ref = automation->getParameterRef())
                if (const auto value = stateReader->getNormalised(*ref))
                    automation->takeStateValue(*value, stamp);
    }

    auto waiting = std::make_unique<WaitingHostState>();
    waiting->bytes.replaceAll(data, size);
    waiting->element = std::move(blob.element);
    waiting->stamp = stamp;
    // A newer state replaces one still waiting, so at most one is held.
    waitingHostState = std::move(waiting);
}

//==============================================================================
void PluginCore::handleMidiFromHost(const juce::MidiMessage& message)
{
    if (message.isController())
    {
        // Stored before the test for recording below, so getLastControllerValue() stays current
        // while a controller is being learned.
        const int number = message.getControllerNumber();
        if (number >= 0 && number < static_cast<int>(lastControllerValues.size()))
            lastControllerValues[(size_t)number].store(message.getControllerValue());
    }

    // While the recorder is active it takes the message alone; neither the product nor the MIDI
    // listeners hear it.
    if (midiLearn.isRecording())
    {
        midiLearn.addMessage(message);
        return;
    }

    // The result is not used, so the listeners get the message whether or not the product handled
    // it.
    handleMidiMessage(message);
    midiListeners.call([this, &message](MidiListener& l) { l.handleMidi(*this, message); });
}

void PluginCore::handleStateFromHost(const juce::MemoryBlock& block, std::uint32_t stamp)
{
    readState_(block.getData(), block.getSize(), kHostState, stamp);
    const juce::ScopedLock sl(hostStateLock);
    // Only the state just loaded is dropped, and only after its load. If a state stamped 8 arrives
    // while 5 is loading, the end of 5 leaves 8 waiting until its own load.
    if (waitingHostState != nullptr && waitingHostState->stamp == stamp)
        waitingHostState.reset();
}

//==============================================================================
float PluginCore::getBpmForSetup(const PluginSetup* setup) const
{
    switch (bpmSource.load())
    {
    case kHostBpm:
        return hostBpm.load();
    case kInternalBpm:
        return internalBpm;
    case kSetupBpm:
        // The tempo comes from the setup passed in, which need not be the current one; without a
        // setup it is 120.
        return setup != nullptr ? setup->getTempo() : 120.0f;
    default:
        return 120.0f;
    }
}

float PluginCore::getBpm() const
{
    return getBpmForSetup(getSetup());
}

void PluginCore::setInternalBpm(float bpm, bool notify)
{
    if (bpm == internalBpm)
        return;
    internalBpm = bpm;
    // With another source active the value is only stored; setBpmSource() applies it when the
    // source changes to internal.
    if (bpmSource == kInternalBpm)
        if (auto* setup = getSetup())
            setup->applyTempo(bpm);
    if (notify)
        callListeners_([this](Listener& l) { l.bpmChanged(*this); });
    if (recordsUndo)
        pushUndoState("Internal BPM", notify);
}

void PluginCore::setSetupBpm(float bpm, bool notify)
{
    auto* setup = getSetup();
    // When the setup returns false, the method stops before the dirty flag, the listeners and the
    // undo history are touched.
    if (setup == nullptr || !setup->setTempo(bpm))
        return;
    setStateDirty(true, notify);
    if (bpmSource == kSetupBpm)
        setup->applyTempo(setup->getTempo());
    if (notify)
        callListeners_([this](Listener& l) { l.bpmChanged(*this); });
    if (recordsUndo)
        pushUndoState("Setup BPM", notify);
}

bool PluginCore::setBpm(float bpm, bool notify)
{
    switch (bpmSource.load())
    {
    case kInternalBpm:
        setInternalBpm(bpm, notify);
        return true;
    case kSetupBpm:
        setSetupBpm(bpm, notify);
        return true;
    // With the host as source there is nothing to set here, and false tells the caller so.
    default:
        return false;
    }
}

void PluginCore::setBpmSource(int source, bool notify)
{
    if (source == bpmSource)
        return;
    // Set before getBpm() is called, so that the tempo applied is the new source's: with 128 from
    // the host and 100 internal, a switch to internal applies 100.
    bpmSource = source;
    if (auto* setup = getSetup())
        setup->applyTempo(getBpm());
    if (notify)
        callListeners_([this](Listener& l) { l.bpmChanged(*this); });
    if (recordsUndo)
        pushUndoState("BPM source", notify);
}

//==============================================================================
bool PluginCore::setUndoableProperty(const juce::Identifier& propertyName, const juce::var& value)
{
    const bool changed = undoableProperties.set(propertyName, value);
    // Pushed whatever recordsUndo says, unlike the tempo setters, and always with notification.
    pushUndoState(propertyName.toString(), true);
    return changed;
}

//==============================================================================
void PluginCore::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void PluginCore::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

void PluginCore::addMidiListener(MidiListener* listener)
{
    if (listener != nullptr)
        midiListeners.add(listener);
}

void PluginCore::removeMidiListener(MidiListener* listener)
{
    midiListeners.remove(listener);
}

void PluginCore::beginStateLoad()
{
    // Loads can nest: for begin, begin, end, end, the listeners hear false once at the first begin
    // and true once at the last end.
    if (loadingNesting++ == 0)
        callListeners_([this](Listener& l) { l.stateLoadingChanged(*this, false); });
}

void PluginCore::endStateLoad()
{
    // An end without a begin is ignored. A negative count would keep isIdle() false and upset the
    // next pair.
    if (loadingNesting == 0)
        return;
    if (--loadingNesting == 0)
        callListeners_([this](Listener& l) { l.stateLoadingChanged(*this, true); });
}

} // namespace vj
