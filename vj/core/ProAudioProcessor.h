#pragma once

#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <memory>

namespace vj
{

class ProAudioProcessor;

/** Receives the processor's notifications (one integer each). */
class ProAudioProcessorListener
{
public:
    virtual ~ProAudioProcessorListener() = default;
    virtual void proAudioProcessorNotification(ProAudioProcessor& processor, int what) = 0;
};

/** Something the host asked for, performed on the message thread. */
class HostAction
{
public:
    virtual ~HostAction() = default;
    virtual void perform(ProAudioProcessor& processor) = 0;
};

/** A parameter change by index; kind 2 marks changes coming from the host. */
class HostSetParameter : public HostAction
{
public:
    static constexpr int kFromHost = 2;

    HostSetParameter(int parameterIndex, float newValue, int changeKind)
        : index(parameterIndex), value(newValue), kind(changeKind)
    {
    }
    void perform(ProAudioProcessor& processor) override;

    const int index;
    const float value;
    const int kind;
};

/** An older processor base that moves host MIDI, index-based parameter
    changes and state blobs onto the message thread through growable queues
    under locks. Its host-side calls lock and may allocate, so it is not for
    processors whose host calls these on the audio thread; PluginCore replaces
    it with preallocated, lock-free hand-overs. */
class ProAudioProcessor : public juce::AudioProcessor
{
public:
    using BusesProperties = juce::AudioProcessor::BusesProperties;

    struct Settings
    {
        Settings();
        Settings withName(const juce::String& n) const;
        Settings withAcceptsMidi(bool b) const;
        Settings withProducesMidi(bool b) const;
        Settings withBuses(const BusesProperties& b) const;

        juce::String name;
        bool acceptsMidi = false;
        bool producesMidi = false;
        BusesProperties buses;
    };

    explicit ProAudioProcessor(const Settings& settings);
    ProAudioProcessor(const juce::String& name, bool acceptsMidi, bool producesMidi);
    ~ProAudioProcessor() override;

    // Handled on the message thread.
    virtual void handleMidiMessage(const juce::MidiMessage& message) = 0;
    virtual void handleParameterChange(int index, float value, int kind) = 0;
    virtual void writeState(juce::MemoryBlock& block, int kind) = 0;
    virtual void readState(const void* data, int size, int kind) = 0;

    const juce::String getName() const override { return name; }
    bool acceptsMidi() const override { return acceptsMidiFlag; }
    bool producesMidi() const override { return producesMidiFlag; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** JUCE's legacy index-based setter: queued and performed on the message
        thread (at once there, without a message manager, or offline). */
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
    void setParameter(int index, float value) override { queueParameterChange(index, value); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    void queueParameterChange(int index, float value, int kind = HostSetParameter::kFromHost);

    /** Appends a host block's MIDI (shifted by the running offset) or one
        message; handled later on the message thread. */
    void addMidiBuffer(const juce::MidiBuffer& buffer, int blockLength);
    void addMidiMessage(const juce::MidiMessage& message);

    bool isInsideParameterChange() const { return parameterChangeDepth > 0; }

    const juce::String& getText() const { return text; }
    void setText(const juce::String& newText) { text = newText; }
    void addProListener(ProAudioProcessorListener* listener) { proListeners.addIfNotAlreadyThere(listener); }
    void removeProListener(ProAudioProcessorListener* listener)
    {
        proListeners.removeFirstMatchingValue(listener);
    }
    void notifyProListeners(int what);

private:
    friend class HostSetParameter;

    class HostAsyncUpdater : public juce::AsyncUpdater
    {
    public:
        explicit HostAsyncUpdater(ProAudioProcessor& p);
        void queue(std::unique_ptr<HostAction> action);
        void handleAsyncUpdate() override;

    private:
        ProAudioProcessor& processor;
        juce::CriticalSection lock;
        std::vector<std::unique_ptr<HostAction>> actions;
        bool performing = false;
    };

    class MidiAsyncUpdater : public juce::AsyncUpdater
    {
    public:
        explicit MidiAsyncUpdater(ProAudioProcessor& p) : processor(p) {}
        void handleAsyncUpdate() override;

    private:
        ProAudioProcessor& processor;
    };

    void drainStates_();

    const juce::String name;
    const bool acceptsMidiFlag;
    const bool producesMidiFlag;

    juce::CriticalSection midiLock;
    juce::MidiBuffer pendingMidi;
    int midiOffset = 0;
    MidiAsyncUpdater midiUpdater{*this};
    HostAsyncUpdater hostUpdater{*this};
    int parameterChangeDepth = 0;

    juce::CriticalSection stateLock;
    std::deque<std::pair<juce::MemoryBlock, int>> pendingStates;
    RealtimeSafeNotifier stateNotifier;

    juce::String text;
    juce::Array<ProAudioProcessorListener*> proListeners;

    JUCE_DECLARE_NON_COPYABLE(ProAudioProcessor)
};

} // namespace vj
