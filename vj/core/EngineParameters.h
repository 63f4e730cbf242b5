#pragma once

#include "vj/core/PlainParameters.h"

#include <functional>

namespace vj
{
/**
    The engine-bound parameter classes, whose values drive the DSP engine under their engine index.

    Hosts and the GUI work with a normalised form (0 to 1), the engine and the stored state with the value
    in units. The continuous class keeps both and converts between them with process-wide conversion
    functions that the product installs from its model's parameter tables, keyed by the effect type id of
    the effect the parameter is attached to.
*/

/** A conversion of (effect type id, engine index, number) to a number. */
using ParameterConversion = std::function<float(int effectType, int engineIndex, float)>;

/** Installs the value-to-normalised and normalised-to-value conversions, replacing earlier ones. Called
    once at start-up, before any engine-continuous parameter is attached; only read afterwards. */
void setParameterConversions(ParameterConversion valueToNormalised, ParameterConversion normalisedToValue);

/** Installs the optional normalised-to-index mapping of the engine-discrete parameters. */
void setDiscreteIndexMapping(ParameterConversion normalisedToIndex);

/** A continuous value with a normalised form. Both normalised fields are -1 until attachment. */
class EngineContinuousParameter : public FloatParameter
{
public:
    EngineContinuousParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                              float defaultValue, const juce::String& unit, const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEngineContinuous; }
    bool hasNormalisedRange() const override { return true; }

    /** Stores x and its value; answers whether the normalised value moved by more than 1e-6. */
    bool setNormalised(float x) override;
    /** Stores x and its normalised form; answers whether the normalised value moved by more than 1e-6. */
    bool setValue(float x) override;
    float getNormalised() const override { return normalised; }
    float getDefaultNormalised() const override { return defaultNormalised; }
    juce::String getTextForNormalised(float x, bool withUnit) const override;

    /** Limits a stored value to the values the normalised range 0..1 maps to. */
    float limitStoredValue(float storedValue) const override;

protected:
    void effectAttached() override;
    std::optional<float> normalisedForText() const override { return normalised; }

private:
    float toNormalised(float value) const;
    float toValue(float x) const;

    float defaultNormalised = -1.0f;
    float normalised = -1.0f;
};

/** An on/off switch sent to the engine as 1 or 0. */
class EngineBoolParameter : public BoolParameter
{
public:
    EngineBoolParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                        bool defaultValue, const juce::String& offText, const juce::String& onText,
                        const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEngineBool; }
};

/** A choice among numbered items sent to the engine as its index. */
class EngineDiscreteParameter : public DiscreteParameter
{
public:
    EngineDiscreteParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                            int defaultIndex, const juce::StringArray& itemTexts,
                            const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEngineDiscrete; }
    /** The installed normalised-to-index mapping when there is one, else the discrete rule. */
    int indexForNormalised(float normalised) const override;
};

/** A choice among valued items sent to the engine as the current item's value. */
class EngineListParameter : public ListParameter
{
public:
    EngineListParameter(int id, const juce::String& name, const juce::String& label, int engineIndex,
                        const juce::StringArray& itemTexts, const juce::Array<float>& itemValues,
                        const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEngineList; }
};

/**
    A value that is either free (continuous, in a unit) or synced (one of a list of synced choices), kept
    as three owned sub-parameters: the sync switch, the free value and the synced value. Each has its own
    engine index; the syncable parameter's own index stays -1. Value operations go to the active
    sub-parameter: the synced value while synced, else the free value.
*/
class EngineSyncableParameter : public Parameter
{
public:
    EngineSyncableParameter(int id, const juce::String& name, const juce::String& label, int freeEngineIndex,
                            float freeDefaultValue, const juce::String& unit, int syncedEngineIndex,
                            int syncedDefaultIndex, const juce::StringArray& syncedItemTexts,
                            int switchEngineIndex, bool switchDefault, const juce::String& extraText);
    ~EngineSyncableParameter() override;

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEngineSyncable; }
    bool hasNumericValue() const override { return getActiveParameter().hasNumericValue(); }
    bool hasNormalisedRange() const override { return getActiveParameter().hasNormalisedRange(); }
    bool isDiscrete() const override { return getActiveParameter().isDiscrete(); }

    /** Element "parameter" with "unsynced_user_value", "synced_user_value" and "sync_user_value". */
    std::unique_ptr<juce::XmlElement> writeXml() const override;
    /** Reads all three values, or none when an attribute is missing; the tag is not checked. */
    juce::String readXml(const juce::XmlElement& element) override;

    bool setSynced(bool synced) override { return syncSwitch->setBool(synced); }
    bool isSynced() const override { return syncSwitch->getBool(); }

    bool setNormalised(float x) override { return getActiveParameter().setNormalised(x); }
    bool setValue(float x) override { return getActiveParameter().setValue(x); }
    bool setIndex(int i) override { return getActiveParameter().setIndex(i); }
    float getNormalised() const override { return getActiveParameter().getNormalised(); }
    float getValue() const override { return getActiveParameter().getValue(); }
    int getIndex() const override { return getActiveParameter().getIndex(); }
    int getNumStates() const override { return getActiveParameter().getNumStates(); }
    float getDefaultNormalised() const override { return getActiveParameter().getDefaultNormalised(); }
    float getDefaultValue() const override { return getActiveParameter().getDefaultValue(); }
    juce::String getValueText(bool withUnit) const override
    {
        return getActiveParameter().getValueText(withUnit);
    }
    juce::String getUnitText() const override { return getActiveParameter().getUnitText(); }
    juce::String getTextForNormalised(float x, bool withUnit) const override
    {
        return getActiveParameter().getTextForNormalised(x, withUnit);
    }

    EngineBoolParameter& getSyncSwitch() const noexcept { return *syncSwitch; }
    EngineContinuousParameter& getFreeValue() const noexcept { return *freeValue; }
    EngineDiscreteParameter& getSyncedValue() const noexcept { return *syncedValue; }
    /** The synced value while synced, else the free value. */
    Parameter& getActiveParameter() const noexcept;

protected:
    void effectAttached() override;

private:
    EngineSyncableParameter(const EngineSyncableParameter& other);

    std::unique_ptr<EngineBoolParameter> syncSwitch;
    std::unique_ptr<EngineContinuousParameter> freeValue;
    std::unique_ptr<EngineDiscreteParameter> syncedValue;
};

} // namespace vj
