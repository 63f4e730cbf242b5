/*
 * Implements the base setup that stands between parameter changes and the DSP engine. A setter
 * finds the parameter, changes it, works out the change flags and calls parameterSet(), which
 * leads through applyParameter() to sendToEngine_(), where the parameter's kind decides what the
 * engine is told. Host values may take a second path on the audio thread, through a separate copy
 * of the effect, and meet the first one at sendToEngine_(). Rate and layout changes prepare the
 * engine again, while a sidechain request waits behind a dirty flag for the next process().
 */
#include "vj/core/PluginSetup.h"

#include "vj/core/Effect.h"
#include "vj/core/EngineParameters.h"

#include <algorithm>

namespace vj
{
void PluginSetup::Engine::process(float* const*, const float* const*, int) {}
void PluginSetup::Engine::prepare(float, int, int) {}
void PluginSetup::Engine::setSidechainChannels(int) {}
void PluginSetup::Engine::setTempo(double) {}
void PluginSetup::Engine::setNonRealtime(bool) {}
void PluginSetup::Engine::setPosition(double) {}
int PluginSetup::Engine::getLatency(int)
{
    return 0;
}
float PluginSetup::Engine::setParameter(const ParameterRef&, int, float)
{
    // sendToEngine_() discards this result, so the neutral 0 has no effect on the parameter path
    // here.
    return 0.0f;
}
void PluginSetup::Engine::decayMeters(int) {}

//==============================================================================
PluginSetup::PluginSetup() = default;
PluginSetup::~PluginSetup() = default;

std::unique_ptr<PluginSetup::StateReader> PluginSetup::createStateReader() const
{
    return nullptr;
}

bool PluginSetup::canBeRetired()
{
    // With this default a dismissed setup has no tail: PluginSetupDismisser::dismiss() stores it
    // as already finished and never processes it.
    return true;
}
void PluginSetup::setupDismissed() {}

// Runs after a set that changed nothing too, so setting the same value again still sends it to the
// engine. An override that doesn't call applyParameter() cuts the engine off from parameter
// changes.
PluginSetup::ChangeFlags PluginSetup::parameterSet(const ParameterRef& ref, ChangeFlags flags)
{
    applyParameter(ref);
    return flags;
}

std::unique_ptr<Effect> PluginSetup::createAudioThreadEffect() const
{
    return nullptr;
}

// The effect copy is created once and kept by later calls, while the slot list is rebuilt each
// time. Without a copy the list stays empty, so every slot is ignored and no parameter counts as
// taken by the audio thread.
void PluginSetup::prepareAudioThreadParameters(const std::vector<ParameterRef>& refs)
{
    audioThreadParameters.clear();
    if (audioThreadEffect == nullptr)
        audioThreadEffect = createAudioThreadEffect();
    if (audioThreadEffect == nullptr)
        return;
    // A reference the copy doesn't know still gets an entry, with a null parameter. Skipping it
    // would shift the slots behind it: with three references and the second unknown, the third
    // must remain slot 2.
    for (const auto& ref : refs)
        audioThreadParameters.push_back({audioThreadEffect->findParameter(ref.name), ref});
}

void PluginSetup::applyHostValueFromAudioThread(size_t slot, float normalised) noexcept
{
    if (slot >= audioThreadParameters.size() || audioThreadParameters[slot].parameter == nullptr)
        return;
    auto& copy = audioThreadParameters[slot];
    copy.parameter->setNormalised(normalised);
    // Goes straight to sendToEngine_(), because applyParameter() would look up the message
    // thread's parameter and would hold back the very one left to the audio thread.
    sendToEngine_(*copy.parameter, copy.ref);
}

// A slot whose parameter wasn't found doesn't count, since applyHostValueFromAudioThread() does
// nothing for it and its value has to come by way of the message thread.
bool PluginSetup::takesHostValuesOnAudioThread(const ParameterRef& ref) const
{
    return std::any_of(audioThreadParameters.begin(), audioThreadParameters.end(),
                       [&](const AudioThreadParameter& p) { return p.parameter != nullptr && p.ref == ref; });
}

void PluginSetup::applyParameter(const ParameterRef& ref)
{
    // Only the pointer is kept, so the reference passed to leaveEngineToAudioThread() must outlive
    // its use here. The parameter itself has already been set by now; just the engine is skipped.
    if (engineLeftToAudioThread != nullptr && *engineLeftToAudioThread == ref)
        return;
    if (auto* parameter = findParameter(ref, false))
        sendToEngine_(*parameter, ref);
}

// Works on whichever parameter it is given, the setup's own or the audio thread's copy, and gives
// the engine the same reference for both.
void PluginSetup::sendToEngine_(Parameter& parameter, const ParameterRef& ref)
{
    auto& engine = getEngine();
    // An engine index below 0 means the value never reaches the engine, whatever the kind.
    auto send = [&engine, &ref](const Parameter& source, float value)
    {
        if (source.hasEngineIndex())
            engine.setParameter(ref, source.getEngineIndex(), value);
    };

    switch (parameter.getKind())
    {
    case Parameter::kindConstant:
    case Parameter::kindEngineContinuous:
    case Parameter::kindEngineDiscrete:
    case Parameter::kindEngineList:
        send(parameter, parameter.getValue());
        break;

    case Parameter::kindEngineBool:
        send(parameter, parameter.getBool() ? 1.0f : 0.0f);
        break;

    case Parameter::kindEngineSyncable:
        // The switch, the free value and the synced value each have their own engine index, and
        // all three are sent whichever way the switch stands. The synced value travels as its list
        // index, so index 5 arrives as 5.0f.
        if (auto* syncable = dynamic_cast<EngineSyncableParameter*>(&parameter))
        {
            send(syncable->getSyncSwitch(), syncable->getSyncSwitch().getBool() ? 1.0f : 0.0f);
            send(syncable->getFreeValue(), syncable->getFreeValue().getValue());
            send(syncable->getSyncedValue(), (float)syncable->getSyncedValue().getIndex());
        }
        break;

    case Parameter::kindEvent:
        // An event fires once: its non-zero value is sent and then reset to 0, so applying the
        // parameter again sends nothing. The reset calls the parameter directly, which keeps it
        // from passing through parameterSet() a second time.
        if (parameter.hasEngineIndex() && parameter.getValue() != 0.0f)
        {
            send(parameter, parameter.getValue());
            parameter.setValue(0.0f);
        }
        break;

    // Other kinds have nothing to tell the engine and keep their value.
    default:
        break;
    }
}

//==============================================================================
bool PluginSetup::setSourceBankName(const juce::String& name)
{
    if (name == sourceBankName)
        return false;
    sourceBankName = name;
    return true;
}

bool PluginSetup::setSourcePresetName(const juce::String& name)
{
    if (name == sourcePresetName)
        return false;
    sourcePresetName = name;
    return true;
}

bool PluginSetup::setSourcePresetId(const juce::String& id)
{
    if (id == sourcePresetId)
        return false;
    sourcePresetId = id;
    sourcePresetNumber = id.getLargeIntValue();
    // The number is turned back into text and compared, which rejects ids that parse only in part
    // or aren't in plain form: "12a" gives 12 and "007" gives 7, and neither matches its text. The
    // number is stored even then, so check hasNumericSourcePresetId() before using it.
    sourcePresetIdValid = juce::String(sourcePresetNumber) == id;
    return true;
}

// The engine isn't told here; that takes a separate applyTempo().
bool PluginSetup::setTempo(float bpm)
{
    if (bpm == tempo)
        return false;
    tempo = bpm;
    return true;
}

void PluginSetup::applyNonRealtime(bool offline)
{
    // The stored mode starts as false, so the engine hears nothing until the first offline render.
    if (offline == nonRealtime)
        return;
    nonRealtime = offline;
    getEngine().setNonRealtime(offline);
}

void PluginSetup::setSampleRate(float newSampleRate)
{
    // The stored rate starts at 0, so the first real rate always prepares the engine.
    if (newSampleRate == sampleRate)
        return;
    sampleRate = newSampleRate;
    prepareEngine();
}

void PluginSetup::setBusesLayout(const juce::AudioProcessor::BusesLayout& layout)
{
    if (layout == busesLayout)
        return;
    busesLayout = layout;
    prepareEngine();
}

void PluginSetup::prepareEngine()
{
    // A rate not yet set counts as 44100, and lower ones are raised to 11025: 8000 becomes 11025,
    // 48000 stays. The sampleRate member keeps the value it was given, which is what
    // getSampleRate() answers.
    const float rate = sampleRate == 0.0f ? 44100.0f : juce::jmax(11025.0f, sampleRate);
    getEngine().prepare(rate, busesLayout.getNumChannels(true, 0), busesLayout.getNumChannels(false, 0));
    // The new layout may offer a different number of sidechain channels, so the stored request is
    // limited afresh.
    updateSidechainChannels();
}

void PluginSetup::updateSidechainChannels()
{
    // Input bus 1 is the sidechain, and a layout without it answers 0. A request for 2 channels
    // thus gives 0 there and 1 on a mono sidechain, but stays stored for a later layout.
    const int available = busesLayout.getNumChannels(true, 1);
    getEngine().setSidechainChannels(juce::jmin(requestedSidechainChannels.load(), available));
}

void PluginSetup::requestSidechainChannels(int numChannels)
{
    // The number is stored before the flag is raised, so a process() that sees the flag also sees
    // the number. Repeating the same request raises nothing.
    if (requestedSidechainChannels.exchange(numChannels) != numChannels)
        channelsDirty.exchange(true);
}

void PluginSetup::markDismissed()
{
    // The flag is set before the hook runs, so setupDismissed() already finds isDismissed() true.
    dismissed.exchange(true);
    setupDismissed();
}

void PluginSetup::process(float* const* outputs, const float* const* inputs, int numSamples)
{
    // Read before the exchange, a locked write that almost every block would make for nothing.
    if (channelsDirty.load(std::memory_order_relaxed) && channelsDirty.exchange(false))
        updateSidechainChannels();
    getEngine().process(outputs, inputs, numSamples);
    // A separate load and store is enough because only process() writes the counter; a second
    // writer would need fetch_add.
    samplesProcessed.store(samplesProcessed.load(std::memory_order_relaxed) + numSamples,
                           std::memory_order_relaxed);
}

//==============================================================================
template <typename Result, typename Getter>
Result PluginSetup::query(const ParameterRef& ref, Result fallback, Getter&& getter)
{
    // The getter runs only on a parameter that was found, so the lambdas below need no null check.
    // The fallback also fixes the result type.
    auto* parameter = findParameter(ref, false);
    return parameter != nullptr ? getter(*parameter) : fallback;
}

int PluginSetup::getParameterKind(const ParameterRef& ref)
{
    return query(ref, 0, [&](const Parameter& p) { return p.getKind(); });
}

bool PluginSetup::getParameterBool(const ParameterRef& ref)
{
    return query(ref, false, [&](const Parameter& p) { return p.getBool(); });
}

float PluginSetup::getParameterNormalised(const ParameterRef& ref)
{
    return query(ref, 0.0f, [&](const Parameter& p) { return p.getNormalised(); });
}

float PluginSetup::getParameterValue(const ParameterRef& ref)
{
    return query(ref, 0.0f, [&](const Parameter& p) { return p.getValue(); });
}

int PluginSetup::getParameterIndex(const ParameterRef& ref)
{
    return query(ref, 0, [&](const Parameter& p) { return p.getIndex(); });
}

int PluginSetup::getParameterNumStates(const ParameterRef& ref)
{
    return query(ref, 0, [&](const Parameter& p) { return p.getNumStates(); });
}

bool PluginSetup::isParameterSynced(const ParameterRef& ref)
{
    return query(ref, false, [&](const Parameter& p) { return p.isSynced(); });
}

juce::String PluginSetup::getParameterString(const ParameterRef& ref)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getString(); });
}

float PluginSetup::getParameterDefaultValue(const ParameterRef& ref)
{
    return query(ref, 0.0f, [&](const Parameter& p) { return p.getDefaultValue(); });
}

juce::String PluginSetup::getParameterValueText(const ParameterRef& ref, bool withUnit)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getValueText(withUnit); });
}

juce::String PluginSetup::getParameterUnitText(const ParameterRef& ref)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getUnitText(); });
}

juce::String PluginSetup::getParameterTextForIndex(const ParameterRef& ref, int index)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getTextForIndex(index); });
}

juce::String PluginSetup::getParameterLabel(const ParameterRef& ref)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getLabel(); });
}

juce::String PluginSetup::getParameterExtraText(const ParameterRef& ref)
{
    return query(ref, juce::String(), [&](const Parameter& p) { return p.getExtraText(); });
}

bool PluginSetup::isParameterPersistent(const ParameterRef& ref)
{
    return query(ref, false, [&](const Parameter& p) { return p.isPersistent(); });
}

bool PluginSetup::isParameterExcludedFromPresets(const ParameterRef& ref)
{
    return query(ref, false, [&](const Parameter& p) { return p.isExcludedFromPresets(); });
}

//==============================================================================
template <typename Setter>
PluginSetup::ChangeFlags PluginSetup::setParameter(const ParameterRef& ref, Setter&& setter)
{
    auto* parameter = findParameter(ref, false);
    // An unknown reference returns before parameterSet(), so overrides never hear of it.
    if (parameter == nullptr)
        return {};
    ChangeFlags flags;
    // The flags are taken before parameterSet() runs, so an event that sendToEngine_() resets to 0
    // is still reported as changed. A changed parameter that isn't persistent gives changed
    // without changedAndPersistent.
    flags.changed = setter(*parameter);
    flags.changedAndPersistent = flags.changed && parameter->isPersistent();
    return parameterSet(ref, flags);
}

PluginSetup::ChangeFlags PluginSetup::setParameterBool(const ParameterRef& ref, bool value)
{
    return setParameter(ref, [value](Parameter& p) { return p.setBool(value); });
}

PluginSetup::ChangeFlags PluginSetup::setParameterNormalised(const ParameterRef& ref, float normalised)
{
    return setParameter(ref, [normalised](Parameter& p) { return p.setNormalised(normalised); });
}

PluginSetup::ChangeFlags PluginSetup::setParameterValue(const ParameterRef& ref, float value)
{
    return setParameter(ref, [value](Parameter& p) { return p.setValue(value); });
}

PluginSetup::ChangeFlags PluginSetup::setParameterIndex(const ParameterRef& ref, int index)
{
    return setParameter(ref, [index](Parameter& p) { return p.setIndex(index); });
}

PluginSetup::ChangeFlags PluginSetup::setParameterSynced(const ParameterRef& ref, bool synced)
{
    return setParameter(ref, [synced](Parameter& p) { return p.setSynced(synced); });
}

PluginSetup::ChangeFlags PluginSetup::setParameterString(const ParameterRef& ref, const juce::String& text)
{
    // Capturing the text by reference is fine because the setter runs before this call returns.
    return setParameter(ref, [&text](Parameter& p) { return p.setString(text); });
}

} // namespace vj
