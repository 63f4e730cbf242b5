#pragma once

#include "vj/core/HostEventsReceiver.h"
#include "vj/core/MidiAssignment.h"
#include "vj/core/ParameterRef.h"
#include "vj/core/PluginSetup.h"
#include "vj/core/SetupSlotMixer.h"
#include "vj/core/base/AAXClientExtensions.h"
#include "vj/core/base/AsapUpdater.h"
#include "vj/core/base/RealtimeSafeNotifier.h"
#include "vj/core/base/TapDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vj
{

class PluginAutomation;
class PresetManager;

/** The audio processor every product core derives from.

    It owns the setup slot mixer with the current processing setup, the undo
    history, the host-visible automations, the receiver that moves host MIDI and
    state blobs onto the message thread, and the listener lists the GUI follows.
    The first core of a process creates the process-wide PluginResources
    through the product's factory; the last one deletes them. A core built
    while the resources are not ready has no setup, and the host is given the
    fallback processor instead (getEffectiveProcessor).

    Audio thread: processBlock and processBlockBypassed only. They take no lock,
    allocate nothing and post no message: tempo, latency and MIDI leave the
    audio thread through atomics, real-time-safe notifiers and the preallocated
    slots of the host events receiver. processBlock flushes subnormal numbers
    to zero while it runs and gives the host its own float mode back after.
    Everything else runs on the message thread. */
class PluginCore : public juce::AudioProcessor,
                   private HostEventsReceiver::Delegate,
                   private SetupSlotMixer::SwapHooks
{
public:
    // The core's own listener and parameter-reference overloads sit beside the processor's.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::getParameterDefaultValue;
    using juce::AudioProcessor::getParameterLabel;
    using juce::AudioProcessor::removeListener;

    /** The start state's name; no preset of a database is ever the source under it. */
    static constexpr const char* kInitialPresetName = "Initial Preset";

    enum LoadMode
    {
        kHostState = 0,
        kPresetState = 1,
        kUndoState = 2,
    };

    enum BpmSource
    {
        kHostBpm = 0,
        kInternalBpm = 1,
        kSetupBpm = 2,
    };

    using SetupFactory = std::function<std::unique_ptr<PluginSetup>()>;
    using BusesProperties = juce::AudioProcessor::BusesProperties;

    struct Settings
    {
        Settings();

        Settings withBusesProperties(const BusesProperties& properties) const;
        Settings withoutHostPosition() const;
        Settings withoutUndoRecording() const;
        Settings withLatencyReporting() const;
        Settings withSpilloverSlotCount(int count) const;
        /** The product's factories: its setups, and its resources (which must
            leave a process-wide PluginResources instance when they succeed). */
        Settings withSetupFactory(SetupFactory factory) const;
        Settings withResourcesFactory(std::function<void()> factory) const;
        Settings withName(const juce::String& productName) const;

        BusesProperties busesProperties;
        bool followsHostPosition = true;
        bool recordsUndo = true;
        bool reportsLatency = false;
        int spilloverSlotCount = 4;
        SetupFactory setupFactory;
        std::function<void()> resourcesFactory;
        juce::String name{"Tavi Vantor"};
    };

    /** How the GUI follows the core; always called on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bpmChanged(PluginCore&) {}
        virtual void busesLayoutChanged(PluginCore&) {}
        virtual void sampleRateChanged(PluginCore&) {}
        virtual void undoHistoryChanged(PluginCore&) {}
        virtual void stateLoaded(PluginCore&, int /*loadMode*/) {}
        virtual void stateLoadingChanged(PluginCore&, bool /*finished*/) {}
        virtual void sourcePresetChanged(PluginCore&) {}
        virtual void stateDirtyChanged(PluginCore&) {}
        virtual void parameterSet(PluginCore& core, const ParameterRef& ref, void* source)
        {
            parameterChanged(core, ref, source);
        }
        virtual void parameterChanged(PluginCore&, const ParameterRef&, void* /*source*/) {}
        virtual void parameterSyncSet(PluginCore& core, const ParameterRef& ref, void* source)
        {
            parameterSyncChanged(core, ref, source);
        }
        virtual void parameterSyncChanged(PluginCore&, const ParameterRef&, void* /*source*/) {}
        virtual void parameterGestureBegan(PluginCore&, const ParameterRef&) {}
        virtual void parameterGestureEnded(PluginCore&, const ParameterRef&) {}
    };

    /** A Listener made of optional function objects. */
    class LambdaListener : public Listener
    {
    public:
        std::function<void(PluginCore&)> onBpmChanged, onBusesLayoutChanged, onSampleRateChanged,
            onUndoHistoryChanged, onSourcePresetChanged, onStateDirtyChanged;
        std::function<void(PluginCore&, int)> onStateLoaded;
        std::function<void(PluginCore&, bool)> onStateLoadingChanged;
        std::function<void(PluginCore&, const ParameterRef&, void*)> onParameterChanged,
            onParameterSyncChanged;
        std::function<void(PluginCore&, const ParameterRef&)> onParameterGestureBegan,
            onParameterGestureEnded;

        void bpmChanged(PluginCore& c) override { call_(onBpmChanged, c); }
        void busesLayoutChanged(PluginCore& c) override { call_(onBusesLayoutChanged, c); }
        void sampleRateChanged(PluginCore& c) override { call_(onSampleRateChanged, c); }
        void undoHistoryChanged(PluginCore& c) override { call_(onUndoHistoryChanged, c); }
        void sourcePresetChanged(PluginCore& c) override { call_(onSourcePresetChanged, c); }
        void stateDirtyChanged(PluginCore& c) override { call_(onStateDirtyChanged, c); }
        void stateLoaded(PluginCore& c, int mode) override { call_(onStateLoaded, c, mode); }
        void stateLoadingChanged(PluginCore& c, bool finished) override
        {
            call_(onStateLoadingChanged, c, finished);
        }
        void parameterChanged(PluginCore& c, const ParameterRef& r, void* s) override
        {
            call_(onParameterChanged, c, r, s);
        }
        void parameterSyncChanged(PluginCore& c, const ParameterRef& r, void* s) override
        {
            call_(onParameterSyncChanged, c, r, s);
        }
        void parameterGestureBegan(PluginCore& c, const ParameterRef& r) override
        {
            call_(onParameterGestureBegan, c, r);
        }
        void parameterGestureEnded(PluginCore& c, const ParameterRef& r) override
        {
            call_(onParameterGestureEnded, c, r);
        }

    private:
        template <typename F, typename... Args> static void call_(const F& f, Args&&... args)
        {
            if (f)
                f(std::forward<Args>(args)...);
        }
    };

    class MidiListener
    {
    public:
        virtual ~MidiListener() = default;
        virtual void handleMidi(PluginCore&, const juce::MidiMessage&) = 0;
    };

    /** One step of a control: a value to set, or a trigger. */
    struct ControlEvent
    {
        float value = 0.0f;
        bool hasValue = false;
        bool trigger = false;
    };

    explicit PluginCore(const Settings& settings);
    ~PluginCore() override;

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return name; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    void processorLayoutsChanged() override;

    //==============================================================================
    // Operations products override
    virtual juce::AAXClientExtensions& getAAXClientExtensions() { return aaxExtensions; }
    /** The component an editor shows; the default is a placeholder label. */
    virtual juce::Component* createEditorContent();
    virtual bool shouldConfirmLosingChanges() const;
    virtual bool usesPresets() const { return true; }
    virtual bool marksDirtyForExcludedParameters() const { return !usesPresets(); }
    /** Called for each host MIDI message before the MIDI listeners. */
    virtual bool handleMidiMessage(const juce::MidiMessage&) { return false; }
    /** Called by the state loader before the listeners. */
    virtual void stateLoadedHook(int /*loadMode*/) {}
    void setupWillBeSwapped(int /*swapMode*/, PluginSetup* /*newSetup*/) override {}
    void setupSwapped(int /*swapMode*/, PluginSetup* /*oldSetup*/) override {}

    //==============================================================================
    // Life
    void markInitialised() { initialised = true; }
    bool isInitialised() const { return initialised; }
    /** The core itself once initialised with ready resources, else the fallback
        processor, which then owns the core. The answer is cached. */
    juce::AudioProcessor* getEffectiveProcessor();
    /** The cached effective processor, or the core itself; any thread. */
    juce::AudioProcessor* getCachedEffectiveProcessor() const noexcept;
    void addAutomation(PluginAutomation* automation);
    const std::vector<PluginAutomation*>& getAutomations() const { return automations; }
    PluginSetup* getSetup() const;
    void enableInPlaceStateLoading() { inPlaceStateLoading = true; }
    /** State loads then build a new setup and swap it in through the mixer. */
    void disableInPlaceStateLoading() { inPlaceStateLoading = false; }
    void disableLockedStateLoading() { lockedStateLoading = false; }
    void setFeedSpilloverWithSilence(bool feedWithSilence);
    bool wasProcessedWithin(int milliseconds) const;
    int getLastControllerValue(int controllerNumber) const;
    HostEventsReceiver& getHostEventsReceiver() { return hostEvents; }
    MidiLearnRecorder& getMidiLearnRecorder() { return midiLearn; }

    //==============================================================================
    // Tempo
    float getBpm() const;
    float getBpmForSetup(const PluginSetup* setup) const;
    int getBpmSource() const { return bpmSource; }
    void setBpmSource(int source, bool notify);
    float getInternalBpm() const { return internalBpm; }
    void setInternalBpm(float bpm, bool notify);
    void setSetupBpm(float bpm, bool notify);
    bool setBpm(float bpm, bool notify);
    float getHostBpm() const { return hostBpm.load(); }
    double getHostPosition() const { return hostPosition.load(); }

    //==============================================================================
    // Parameters, by reference. An unknown reference reads neutral values and
    // changes nothing.
    bool hasParameter(const ParameterRef& ref) const;
    int getParameterKind(const ParameterRef& ref) const;
    bool getParameterBool(const ParameterRef& ref) const;
    float getParameterNormalised(const ParameterRef& ref) const;
    float getParameterValue(const ParameterRef& ref) const;
    int getParameterIndex(const ParameterRef& ref) const;
    int getParameterNumStates(const ParameterRef& ref) const;
    bool isParameterSynced(const ParameterRef& ref) const;
    juce::String getParameterString(const ParameterRef& ref) const;
    float getParameterDefaultValue(const ParameterRef& ref) const;
    float getParameterDefaultNormalised(const ParameterRef& ref) const;
    juce::String getParameterValueText(const ParameterRef& ref, bool withUnit) const;
    juce::String getParameterUnitText(const ParameterRef& ref) const;
    juce::String getParameterTextForIndex(const ParameterRef& ref, int index) const;
    juce::String getParameterLabel(const ParameterRef& ref) const;
    juce::String getParameterExtraText(const ParameterRef& ref) const;
    bool isParameterPersistent(const ParameterRef& ref) const;
    bool isParameterExcludedFromPresets(const ParameterRef& ref) const;

    bool setParameterBool(const ParameterRef& ref, bool value, bool notify, void* source);
    bool setParameterNormalised(const ParameterRef& ref, float normalised, bool notify);
    bool setParameterValue(const ParameterRef& ref, float value, bool notify, void* source);
    bool setParameterIndex(const ParameterRef& ref, int index, void* source);
    bool setParameterString(const ParameterRef& ref, const juce::String& text, void* source);
    bool setParameterSynced(const ParameterRef& ref, bool synced, void* source);

    void beginParameterGesture(const ParameterRef& ref, bool notify);
    void endParameterGesture(const ParameterRef& ref, bool notify);
    void applyControlEvent(const ParameterRef& ref, const ControlEvent& event, bool notify);

    //==============================================================================
    // Properties
    juce::NamedValueSet& getTransientProperties() { return transientProperties; }
    const juce::NamedValueSet& getUndoableProperties() const { return undoableProperties; }
    bool setUndoableProperty(const juce::Identifier& name, const juce::var& value);
    juce::ValueTree& getHostStoredProperties() { return hostStoredProperties; }

    //==============================================================================
    // Listeners
    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    void addMidiListener(MidiListener* listener);
    void removeMidiListener(MidiListener* listener);
    void beginStateLoad();
    void endStateLoad();
    bool isIdle() const { return loadingNesting == 0; }
    bool isLoadingState() const { return loadingState; }

    //==============================================================================
    // State, presets and undo
    std::unique_ptr<juce::XmlElement> createStateXml(int mode);
    juce::String loadStateXml(const juce::XmlElement& element, int mode);
    void writeState(juce::MemoryBlock& block, int mode);
    /** "Invalid data" for bytes that are not a state; the current state is then
        left as it is. */
    juce::String readState(const void* data, size_t size, int mode);
    juce::String loadPreset(PresetManager& manager, int bank, int preset);
    /** Stores the state, named, into the slot in one change of the database, keeping the slot's
        flag, and makes it the source preset; false, with the slot as it was, when the change fails. */
    bool storeStateInPreset(PresetManager& manager, int bank, int preset, const juce::String& name);
    /** The same into a new slot inserted at the index (variable-size banks only). */
    bool storeStateInNewPreset(PresetManager& manager, int bank, int index, const juce::String& name);
    juce::String loadStateFromFile(const juce::File& file, const juce::String& presetId);

    void setStateDirty(bool dirty, bool notify);
    bool isStateDirty() const { return stateDirty; }
    void setSourcePreset(const juce::String& bankName, const juce::String& presetName,
                         const juce::String& presetId);
    /** The manager's slot the current state came from: the source id names a non-empty preset there
        whose name (and bank, when the state names one) agree. The Initial Preset and a state made
        with another database have none, so nothing is ever written through an id from elsewhere. */
    std::optional<std::pair<int, int>> findSourcePreset(const PresetManager& manager) const;

    /** Whether ended gestures and tempo changes push undo entries themselves. */
    bool recordsUndoSteps() const { return recordsUndo; }
    void pushUndoState(const juce::String& name, bool notify);
    void resetUndoHistory(const juce::String& name);
    bool canUndo() const { return undoIndex > 0; }
    bool canRedo() const
    {
        return !undoEntries.empty() && undoIndex < static_cast<int>(undoEntries.size()) - 1;
    }
    void undo();
    void redo();
    int getUndoIndex() const { return undoIndex; }
    juce::StringArray getUndoEntryNames() const;

    /** Host state blobs and MIDI buffers dropped because the receiver's slots
        were full (the newest state is always kept). */
    int getDroppedHostStateCount() const { return hostEvents.getDroppedStateCount(); }

    /** The next stamp of the clock that orders host values and host states. Any thread, the audio
        thread included: lock-free. */
    std::uint32_t nextHostValueStamp() noexcept { return hostValueClock.fetch_add(1) + 1; }

private:
    void handleMidiFromHost(const juce::MidiMessage& message) override;
    void handleStateFromHost(const juce::MemoryBlock& block, std::uint32_t stamp) override;

    void updateLayout_();
    bool storeState_(PresetManager& manager, bool insert, int bank, int preset, const juce::String& name);
    void updateSampleRate_(float rate);
    void updateLatencyOnMessageThread_(int blockSize);
    void updateLatencyFromAudioThread_(int blockSize) noexcept;
    void readHostTimeline_() noexcept;
    Parameter* findParameter_(const ParameterRef& ref) const;
    template <typename Result, typename Getter>
    Result queryParameter_(const ParameterRef& ref, Result fallback, Getter&& getter) const
    {
        auto* parameter = findParameter_(ref);
        return parameter != nullptr ? getter(*parameter) : fallback;
    }
    bool finishParameterSet_(const ParameterRef& ref, PluginSetup::ChangeFlags flags, bool notify,
                             void* source, bool syncChange);
    void notifyAutomationsOfGesture_(const ParameterRef& ref, bool changed);
    juce::String readState_(const void* data, size_t size, int mode, std::uint32_t reference);
    juce::String loadStateXml_(const juce::XmlElement& element, int mode, std::uint32_t reference);
    void takeHostStateValues_(const void* data, size_t size, std::uint32_t stamp);
    void writeHostStateOffMessageThread_(juce::MemoryBlock& block);
    juce::String loadSetup_(const juce::XmlElement& element, int mode);
    void applyLoadedCoreState_(const juce::XmlElement& element, int mode);
    template <typename Callback> void callListeners_(Callback&& callback)
    {
        listeners.call(std::forward<Callback>(callback));
    }

    const juce::String name;
    const SetupFactory setupFactory;
    juce::ValueTree hostStoredProperties{"host_stored_properties"};
    bool initialised = false;
    bool inPlaceStateLoading = true;
    bool lockedStateLoading = true;
    bool stateDirty = false;
    juce::NamedValueSet transientProperties;
    juce::NamedValueSet undoableProperties;
    juce::ListenerList<Listener> listeners;
    juce::ListenerList<MidiListener> midiListeners;
    ParameterRef tapTarget;
    bool hasTapTarget = false;
    TapDetector tapDetector;
    std::array<std::atomic<int>, 128> lastControllerValues;
    const bool reportsLatency;
    std::atomic<int> reportedLatency{0};
    BusesLayout busesLayout;
    float sampleRate = 0.0f;
    std::atomic<int> bpmSource{kHostBpm};
    float internalBpm = 120.0f;
    std::atomic<float> hostBpm{120.0f};
    const bool followsHostPosition;
    std::atomic<double> hostPosition{0.0};
    std::atomic<juce::uint32> lastProcessMs{0};
    bool loadingState = false;
    std::unique_ptr<SetupSlotMixer> slotMixer;
    HostEventsReceiver hostEvents;
    MidiLearnRecorder midiLearn;
    std::vector<std::pair<std::unique_ptr<juce::XmlElement>, juce::String>> undoEntries;
    int undoIndex = -1;
    const bool recordsUndo;
    std::vector<PluginAutomation*> automations;
    std::map<ParameterRef, std::set<PluginAutomation*>> gestureAutomations;
    int loadingNesting = 0;
    std::atomic<juce::AudioProcessor*> effectiveProcessor{nullptr};
    bool joinedLiveCores = false;
    juce::AAXClientExtensions aaxExtensions;

    /** A host state set off the message thread and not yet loaded there: what a state the host
        takes meanwhile starts from. Guarded by hostStateLock, which no real-time thread takes. */
    struct WaitingHostState
    {
        juce::MemoryBlock bytes;
        std::unique_ptr<juce::XmlElement> element;
        std::uint32_t stamp = 0;
    };
    std::atomic<std::uint32_t> hostValueClock{0};
    std::unique_ptr<PluginSetup::StateReader> stateReader;
    juce::CriticalSection hostStateLock;
    std::unique_ptr<WaitingHostState> waitingHostState;

    RealtimeSafeNotifier bpmNotifier;
    RealtimeSafeNotifier latencyNotifier;
    AsapUpdater busesLayoutNotifier;
    AsapUpdater sampleRateNotifier;

    JUCE_DECLARE_NON_COPYABLE(PluginCore)
};

} // namespace vj
