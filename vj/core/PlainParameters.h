#pragma once

#include "vj/core/Parameter.h"

#include <functional>
#include <optional>

namespace vj
{
/**
    The plain parameter classes: each holds its value itself, in the units the GUI and the state use.
    They check no ranges; a value is stored as given unless the class rounds it. Only values read from
    stored XML are brought into range, since that XML comes from presets, host states and the clipboard.
*/

/** A fixed value. Never stored (not persistent); every setter leaves it unchanged. */
class ConstantParameter : public Parameter
{
public:
    ConstantParameter(const juce::String& name, int engineIndex, float value);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindConstant; }
    bool hasNumericValue() const override { return true; }
    bool hasNormalisedRange() const override { return false; }
    bool isDiscrete() const override { return false; }
    float getValue() const override { return value; }
    float getDefaultValue() const override { return value; }

private:
    float value;
};

/** A free float value in units, without a normalised form. */
class FloatParameter : public Parameter
{
public:
    /** Turns (normalised value if known, value) into the value text. */
    using Formatter = std::function<juce::String(std::optional<float>, float)>;

    FloatParameter(int id, const juce::String& name, const juce::String& label, float defaultValue,
                   const juce::String& unit, const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindFloat; }
    bool hasNumericValue() const override { return true; }
    bool hasNormalisedRange() const override { return false; }
    bool isDiscrete() const override { return false; }
    bool setValue(float newValue) override;
    float getValue() const override { return value; }
    float getDefaultValue() const override { return defaultValue; }
    juce::String getUnitText() const override { return unit; }
    juce::String getValueText(bool withUnit) const override;

    void setFormatter(Formatter newFormatter) { formatter = std::move(newFormatter); }

protected:
    /** The value text for the given normalised value, if any, and value. */
    juce::String formatValue(std::optional<float> normalised, float valueToShow, bool withUnit) const;

    /** Stores the value; answers whether it differs (a NaN on either side counts as different). */
    bool storeValue(float newValue) noexcept;

    /** The normalised value passed to the formatter for the current value; none for a plain float. */
    virtual std::optional<float> normalisedForText() const { return std::nullopt; }

private:
    Formatter formatter;
    juce::String unit;
    float defaultValue;
    float value;
};

/** An on/off switch with a text for each state. */
class BoolParameter : public Parameter
{
public:
    BoolParameter(int id, const juce::String& name, const juce::String& label, bool defaultValue,
                  const juce::String& offText, const juce::String& onText, const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindBool; }
    bool hasNumericValue() const override { return true; }
    bool hasNormalisedRange() const override { return true; }
    bool isDiscrete() const override { return true; }

    bool setBool(bool newValue) override;
    bool setNormalised(float normalised) override { return setBool(normalised >= 0.5f); }
    bool setValue(float newValue) override { return setBool(newValue >= 0.5f); }
    bool setIndex(int index) override { return setBool(index != 0); }

    bool getBool() const override { return value; }
    float getNormalised() const override { return value ? 1.0f : 0.0f; }
    float getValue() const override { return value ? 1.0f : 0.0f; }
    int getIndex() const override { return value ? 1 : 0; }
    int getNumStates() const override { return 2; }

    bool getDefaultBool() const override { return defaultValue; }
    float getDefaultNormalised() const override { return defaultValue ? 1.0f : 0.0f; }
    float getDefaultValue() const override { return defaultValue ? 1.0f : 0.0f; }
    int getDefaultIndex() const override { return defaultValue ? 1 : 0; }

    juce::String getValueText(bool) const override { return value ? onText : offText; }
    juce::String getTextForIndex(int index) const override { return index == 1 ? onText : offText; }
    juce::String getTextForNormalised(float normalised, bool) const override
    {
        return normalised >= 0.5f ? onText : offText;
    }

private:
    juce::String offText;
    juce::String onText;
    bool defaultValue;
    bool value;
};

/** A choice among numbered items; the value is the item index. */
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter(int id, const juce::String& name, const juce::String& label, int defaultIndex,
                      const juce::StringArray& itemTexts, const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindDiscrete; }
    bool hasNumericValue() const override { return true; }
    bool hasNormalisedRange() const override { return true; }
    bool isDiscrete() const override { return true; }

    bool setIndex(int newIndex) override;
    bool setNormalised(float normalised) override { return setIndex(indexForNormalised(normalised)); }
    bool setValue(float newValue) override;

    int getIndex() const override { return index; }
    int getDefaultIndex() const override { return defaultIndex; }
    int getNumStates() const override { return itemTexts.size(); }
    float getNormalised() const override { return normalisedForIndex(index); }
    float getDefaultNormalised() const override { return normalisedForIndex(defaultIndex); }
    float getValue() const override { return (float)index; }
    float getDefaultValue() const override { return (float)defaultIndex; }

    juce::String getValueText(bool) const override { return getTextForIndex(index); }
    juce::String getTextForIndex(int itemIndex) const override { return itemTexts[itemIndex]; }
    juce::String getTextForNormalised(float normalised, bool) const override
    {
        return getTextForIndex(indexForNormalised(normalised));
    }

    /** The item a normalised value selects: (items - 1) * x + 0.5 truncated, 0 with one item. */
    virtual int indexForNormalised(float normalised) const;

    /** Limits a stored index to the items. */
    float limitStoredValue(float storedIndex) const override;

private:
    float normalisedForIndex(int itemIndex) const;

    juce::StringArray itemTexts;
    int defaultIndex;
    int index;
};

/** A choice among items that carry values: item i is shown as text i and worth value i. */
class ListParameter : public DiscreteParameter
{
public:
    ListParameter(int id, const juce::String& name, const juce::String& label,
                  const juce::StringArray& itemTexts, const juce::Array<float>& itemValues,
                  const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindList; }

    /** Selects the item whose value is nearest: item 0 wins a tie it is part of, else the highest. */
    bool setValue(float newValue) override;
    float getValue() const override { return itemValues[getIndex()]; }
    float getDefaultValue() const override { return itemValues[getDefaultIndex()]; }

    /** Any stored value selects an existing item, so it is kept as it is. */
    float limitStoredValue(float storedValue) const override { return storedValue; }

private:
    juce::Array<float> itemValues;
};

/** A free text. */
class StringParameter : public Parameter
{
public:
    StringParameter(const juce::String& name, const juce::String& label, const juce::String& defaultText,
                    const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindString; }
    bool hasNumericValue() const override { return false; }
    bool hasNormalisedRange() const override { return false; }
    bool isDiscrete() const override { return false; }
    bool setString(const juce::String& newText) override;
    juce::String getString() const override { return text; }

    /** Element "parameter" with "name" and "value" (the text). */
    std::unique_ptr<juce::XmlElement> writeXml() const override;
    /** Reads "value"; the tag is not checked. */
    juce::String readXml(const juce::XmlElement& element) override;

private:
    juce::String defaultText;
    juce::String text;
};

/** A momentary trigger: a non-zero value is sent to the engine once, then set back to 0. Never stored. */
class EventParameter : public Parameter
{
public:
    EventParameter(int id, const juce::String& name, const juce::String& label, float value,
                   const juce::String& extraText);

    std::unique_ptr<Parameter> clone() const override;
    int getKind() const override { return kindEvent; }
    bool hasNumericValue() const override { return false; }
    bool hasNormalisedRange() const override { return false; }
    bool isDiscrete() const override { return false; }
    bool setValue(float newValue) override;
    float getValue() const override { return value; }

    std::unique_ptr<juce::XmlElement> writeXml() const override { return nullptr; }
    juce::String readXml(const juce::XmlElement&) override { return {}; }

private:
    float value;
};

} // namespace vj
