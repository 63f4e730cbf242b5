#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vj
{
class Effect;

/**
    One control of an effect: a knob, a switch, a choice, a text or a trigger.

    A parameter has a name that identifies it inside its effect, a label for hosts and the GUI, a kind
    code telling its class, a current and a default value, a way to turn values into text, and an XML
    element that is part of the plug-in state. The operations form one uniform interface; an operation
    a class does not implement answers the neutral value of the base class (false, 0, an empty text).

    Parameters are built unattached, configured with the builder steps, then attached once to an effect,
    which owns them. Builder steps on an attached parameter do nothing. Parameters are not thread-safe:
    they are read and changed on the message thread.
*/
class Parameter
{
public:
    /** Kind codes answered by getKind(). No class has kind 11. */
    enum Kind : int
    {
        kindConstant = 1,
        kindEngineContinuous = 2,
        kindFloat = 3,
        kindBool = 4,
        kindEngineBool = 5,
        kindDiscrete = 6,
        kindEngineDiscrete = 7,
        kindList = 8,
        kindEngineList = 9,
        kindEngineSyncable = 10,
        kindString = 12,
        kindEvent = 13
    };

    Parameter(int id, const juce::String& name, const juce::String& label, const juce::String& extraText);
    virtual ~Parameter();

    Parameter& operator=(const Parameter&) = delete;

    /** A new unattached copy with the same fields and values. */
    virtual std::unique_ptr<Parameter> clone() const = 0;
    virtual int getKind() const = 0;
    virtual bool hasNumericValue() const = 0;
    virtual bool hasNormalisedRange() const = 0;
    virtual bool isDiscrete() const = 0;

    /** The parameter's element in the effect's XML, or none when the parameter is never stored. */
    virtual std::unique_ptr<juce::XmlElement> writeXml() const;
    /** Reads the value from an element; answers an error text (empty on success), leaving the value
        unchanged on error. Stored values outside the parameter's range are brought into it. */
    virtual juce::String readXml(const juce::XmlElement& element);

    // Setters answer whether the stored state changed.
    virtual bool setBool(bool value);
    virtual bool setNormalised(float normalised);
    virtual bool setValue(float value);
    virtual bool setIndex(int index);
    virtual bool setSynced(bool synced);
    virtual bool setString(const juce::String& text);
    virtual bool setData(const juce::MemoryBlock& data);

    virtual bool getBool() const;
    virtual float getNormalised() const;
    virtual float getValue() const;
    virtual int getIndex() const;
    virtual int getNumStates() const;
    virtual bool isSynced() const;
    virtual juce::String getString() const;
    virtual juce::MemoryBlock getData() const;

    virtual bool getDefaultBool() const;
    virtual float getDefaultNormalised() const;
    virtual float getDefaultValue() const;
    virtual int getDefaultIndex() const;

    virtual juce::String getValueText(bool withUnit) const;
    virtual juce::String getUnitText() const;
    virtual juce::String getTextForIndex(int index) const;
    virtual juce::String getTextForNormalised(float normalised, bool withUnit) const;

    /** getTextForIndex() of every state, in order. */
    juce::StringArray getAllStateTexts() const;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getExtraText() const noexcept { return extraText; }
    int getId() const noexcept { return id; }
    bool hasId() const noexcept { return id >= 0; }
    bool isPersistent() const noexcept { return persistent; }
    bool isExcludedFromPresets() const noexcept { return excludedFromPresets; }
    int getEngineIndex() const noexcept { return engineIndex; }
    bool hasEngineIndex() const noexcept { return engineIndex >= 0; }
    bool isAttached() const noexcept { return effect != nullptr; }
    Effect* getEffect() const noexcept { return effect; }
    const juce::StringPairArray& getProperties() const noexcept { return properties; }
    /** True for the kinds whose values drive the DSP engine: 2, 5, 7, 9 and 10. */
    bool isEngineParameter() const noexcept;

    // Builder steps: effective only while the parameter is unattached.
    Parameter& setId(int newId);
    Parameter& setEngineIndex(int newEngineIndex);
    Parameter& makeNotPersistent();
    Parameter& excludeFromPresets();
    Parameter& setProperty(const juce::String& key, const juce::String& value);

    /** Attaches the parameter to its effect once; later calls do nothing. */
    void attachTo(Effect& owner);

    /** Brings a value read from stored XML into the parameter's range; the base keeps it as it is. */
    virtual float limitStoredValue(float value) const;

    /** Reads a numeric attribute as the stored XML spells it; a number that is not finite ("nan",
        "inf", "1e400") is no value, and whenNotFinite stands in for it. */
    static float readNumberAttribute(const juce::XmlElement& element, const juce::String& attribute,
                                     float whenNotFinite);

protected:
    /** Copies every field except the effect: the copy is unattached. */
    Parameter(const Parameter& other);

    /** Called once, right after the parameter has been attached to its effect. */
    virtual void effectAttached();

    /** The effect type id of the owning effect, -1 while unattached. */
    int getEffectType() const noexcept;

    /** The reader's error for an element whose "name" is not this parameter's name, or empty. */
    juce::String checkNameAttribute(const juce::XmlElement& element) const;

private:
    juce::String name;
    juce::String label;
    int id;
    bool persistent = true;
    bool excludedFromPresets = false;
    juce::String extraText;
    juce::StringPairArray properties{false};
    int engineIndex = -1;
    Effect* effect = nullptr;
};

/** The change test of normalised values: true when they differ by more than 1e-6. */
bool normalisedValuesDiffer(float a, float b) noexcept;

/** Converts a float to an int after rounding toward zero, saturating instead of overflowing. */
int truncateToInt(double value) noexcept;

} // namespace vj
