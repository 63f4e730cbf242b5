#pragma once

#include "vj/core/Parameter.h"
#include "vj/core/ParameterRef.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vj
{
class Effect;
class SetupSlotMixer;

/**
    One complete processing configuration of a plug-in core: the product's effect with its parameters,
    the tempo, the sample rate and bus layout its engine is prepared for, and the preset it came from.

    The DSP hides behind the abstract Engine, which the product implements. Every parameter change goes
    through a setup, which hands the parameter's value to the engine by parameter kind (applyParameter).

    Threads: process() runs on the audio thread; everything else on the message thread, except
    requestSidechainChannels(), which any thread may call. A state loaded in place calls loadXml() while
    the audio thread runs process(), so parameter values reach a running engine from the message thread:
    Engine::setParameter() must hand them over through atomics or a lock-free queue.
*/
class PluginSetup
{
public:
    /** The DSP side of a setup. Every operation has a neutral default. */
    class Engine
    {
    public:
        virtual ~Engine() = default;

        /** Audio thread; no locks, no allocation. The outputs may be the inputs' own channels. */
        virtual void process(float* const* outputs, const float* const* inputs, int numSamples);
        /** Called when the sample rate or layout changed; not while process() runs. */
        virtual void prepare(float sampleRate, int numInputChannels, int numOutputChannels);
        virtual void setSidechainChannels(int numChannels);
        virtual void setTempo(double bpm);
        /** Whether the host renders offline; audio thread, before a process() and only on a change. */
        virtual void setNonRealtime(bool nonRealtime);
        /** Position in bars of four quarter notes. */
        virtual void setPosition(double bars);
        virtual int getLatency(int blockSize);
        /** Message thread, possibly while process() runs on the audio thread. */
        virtual float setParameter(const ParameterRef& ref, int engineIndex, float value);
        virtual void decayMeters(int elapsedMs);
    };

    /** What a parameter set changed: only a change of a persistent parameter modifies the state. */
    struct ChangeFlags
    {
        bool changed = false;
        bool changedAndPersistent = false;
    };

    PluginSetup();
    virtual ~PluginSetup();

    PluginSetup(const PluginSetup&) = delete;
    PluginSetup& operator=(const PluginSetup&) = delete;

    /** Audio thread: whether the setup may leave its spillover slot now; a setup whose tail is still
        audible answers false. */
    virtual bool canBeRetired();
    /** Called when the setup stops being the current one, normally on the audio thread that installs
        its successor: no locks, no allocation. */
    virtual void setupDismissed();
    /** Called after every parameter set; applies the parameter and passes the flags on. */
    virtual ChangeFlags parameterSet(const ParameterRef& ref, ChangeFlags flags);
    /** The parameter a reference names, or none. */
    virtual Parameter* findParameter(const ParameterRef& ref, bool flag) = 0;
    /** Hands the parameter's value to the engine by its kind. */
    virtual void applyParameter(const ParameterRef& ref);

    /** Message thread, before the setup processes: the parameters whose host values the audio thread
        may hand the engine itself (applyHostValueFromAudioThread), by slot. */
    void prepareAudioThreadParameters(const std::vector<ParameterRef>& refs);
    /** Audio thread, at a block's start: hands the engine a normalised value of the parameter in the
        slot as setParameterNormalised would, through the audio thread's own copy of the parameter.
        The parameter itself is set on the message thread later. No locks, no allocation. */
    void applyHostValueFromAudioThread(size_t slot, float normalised) noexcept;
    /** Whether the audio thread hands the engine the host values of this parameter itself. */
    bool takesHostValuesOnAudioThread(const ParameterRef& ref) const;
    /** Message thread: while set, applyParameter leaves this parameter's engine alone (the audio thread
        hands the engine its host value); none by default. */
    void leaveEngineToAudioThread(const ParameterRef* ref) { engineLeftToAudioThread = ref; }
    virtual std::unique_ptr<juce::XmlElement> createXml() = 0;
    /** Answers an error text, empty on success. */
    virtual juce::String loadXml(const juce::XmlElement& element, int loadMode) = 0;

    /** Reads state elements into copies of a setup's parameters, off the message thread: what a
        host reads back as soon as it sets a state, before the message thread loads it. Used by one
        thread at a time. */
    class StateReader
    {
    public:
        virtual ~StateReader() = default;
        /** Reads an element as loadXml would; the error text loadXml would give when it refuses it,
            and then it reads nothing. */
        virtual juce::String read(const juce::XmlElement& state, int loadMode) = 0;
        /** The normalised value the last read gave a parameter; none when that state leaves the
            parameter as it is. */
        virtual std::optional<float> getNormalised(const ParameterRef& ref) const = 0;
        /** Writes a normalised value of a parameter into an element createXml wrote, as the
            parameter itself would write it. */
        virtual void store(juce::XmlElement& state, const ParameterRef& ref, float normalised) = 0;
    };

    /** Message thread. None by default: host states then reach what a host reads once the
        message thread has loaded them. */
    virtual std::unique_ptr<StateReader> createStateReader() const;
    /** Message thread: a copy of the setup's effect for the audio thread's parameter copies. None
        by default: host values then reach the engine once the message thread has applied them. */
    virtual std::unique_ptr<Effect> createAudioThreadEffect() const;
    virtual Engine& getEngine() = 0;

    const juce::String& getSourceBankName() const noexcept { return sourceBankName; }
    const juce::String& getSourcePresetName() const noexcept { return sourcePresetName; }
    const juce::String& getSourcePresetId() const noexcept { return sourcePresetId; }
    bool setSourceBankName(const juce::String& name);
    bool setSourcePresetName(const juce::String& name);
    /** Also keeps the id as a number, valid only when the text is exactly an integer's decimal form. */
    bool setSourcePresetId(const juce::String& id);
    bool hasNumericSourcePresetId() const noexcept { return sourcePresetIdValid; }
    int64_t getNumericSourcePresetId() const noexcept { return sourcePresetNumber; }

    float getTempo() const noexcept { return tempo; }
    /** Stores the tempo only; answers whether it changed. */
    bool setTempo(float bpm);
    void applyTempo(double bpm) { getEngine().setTempo(bpm); }
    void setPosition(double bars) { getEngine().setPosition(bars); }
    /** Audio thread: hands the host's render mode to the engine when it differs from the last one. */
    void applyNonRealtime(bool nonRealtime);

    float getSampleRate() const noexcept { return sampleRate; }
    const juce::AudioProcessor::BusesLayout& getBusesLayout() const noexcept { return busesLayout; }
    /** A different rate is stored and the engine prepared again. */
    void setSampleRate(float newSampleRate);
    /** A different layout is stored and the engine prepared again. */
    void setBusesLayout(const juce::AudioProcessor::BusesLayout& layout);
    /** Prepares the engine again for the stored rate and layout; not while process() runs. */
    void prepareEngine();

    /** Any thread: the engine learns the request at the start of the next process(). */
    void requestSidechainChannels(int numChannels);
    int getLatency(int blockSize) { return getEngine().getLatency(blockSize); }

    void markDismissed();
    bool isDismissed() const noexcept { return dismissed.load(); }

    /** Audio thread. */
    void process(float* const* outputs, const float* const* inputs, int numSamples);
    int64_t getSamplesProcessed() const noexcept { return samplesProcessed.load(std::memory_order_relaxed); }

    // Parameter access by reference. The getters answer the neutral values for an unknown reference;
    // the setters change nothing then and answer no change.
    int getParameterKind(const ParameterRef& ref);
    bool getParameterBool(const ParameterRef& ref);
    float getParameterNormalised(const ParameterRef& ref);
    float getParameterValue(const ParameterRef& ref);
    int getParameterIndex(const ParameterRef& ref);
    int getParameterNumStates(const ParameterRef& ref);
    bool isParameterSynced(const ParameterRef& ref);
    juce::String getParameterString(const ParameterRef& ref);
    float getParameterDefaultValue(const ParameterRef& ref);
    juce::String getParameterValueText(const ParameterRef& ref, bool withUnit);
    juce::String getParameterUnitText(const ParameterRef& ref);
    juce::String getParameterTextForIndex(const ParameterRef& ref, int index);
    juce::String getParameterLabel(const ParameterRef& ref);
    juce::String getParameterExtraText(const ParameterRef& ref);
    bool isParameterPersistent(const ParameterRef& ref);
    bool isParameterExcludedFromPresets(const ParameterRef& ref);

    ChangeFlags setParameterBool(const ParameterRef& ref, bool value);
    ChangeFlags setParameterNormalised(const ParameterRef& ref, float normalised);
    ChangeFlags setParameterValue(const ParameterRef& ref, float value);
    ChangeFlags setParameterIndex(const ParameterRef& ref, int index);
    ChangeFlags setParameterSynced(const ParameterRef& ref, bool synced);
    ChangeFlags setParameterString(const ParameterRef& ref, const juce::String& text);

private:
    friend class SetupSlotMixer;

    template <typename Result, typename Getter>
    Result query(const ParameterRef& ref, Result fallback, Getter&& getter);
    template <typename Setter> ChangeFlags setParameter(const ParameterRef& ref, Setter&& setter);
    void updateSidechainChannels();
    void sendToEngine_(Parameter& parameter, const ParameterRef& ref);

    /** A parameter of the audio thread's effect copy, and the reference the engine is given. */
    struct AudioThreadParameter
    {
        Parameter* parameter;
        ParameterRef ref;
    };
    std::unique_ptr<Effect> audioThreadEffect;
    std::vector<AudioThreadParameter> audioThreadParameters;
    const ParameterRef* engineLeftToAudioThread = nullptr;

    juce::String sourceBankName;
    juce::String sourcePresetName;
    juce::String sourcePresetId;
    int64_t sourcePresetNumber = 0;
    bool sourcePresetIdValid = false;
    float tempo = 120.0f;
    bool nonRealtime = false;
    std::atomic<int32_t> requestedSidechainChannels{0};
    std::atomic<bool> channelsDirty{false};
    juce::AudioProcessor::BusesLayout busesLayout;
    float sampleRate = 0.0f;
    std::atomic<bool> dismissed{false};
    std::atomic<int64_t> samplesProcessed{0};

    /** Link of the slot mixer's chain of retired setups waiting for room in its garbage queue. */
    PluginSetup* nextRetired = nullptr;
};

} // namespace vj
