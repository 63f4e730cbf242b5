/*
 * Implements the parameters that hold their own value: constants, floats, switches, choices, texts
 * and triggers. Each setter stores what it is given and answers whether that changed anything. The
 * numeric setters of switches and choices convert their argument and end in setBool() or
 * setIndex(), the one place where the state changes. Ranges are enforced only on the way in from
 * XML, where Parameter::readXml() calls limitStoredValue() before setValue(). Cloning uses the
 * copy constructors, so a clone has the same value and settings but no effect.
 */
#include "vj/core/PlainParameters.h"

#include "vj/core/ParameterFormatting.h"
#include "vj/core/base/Identifiers.h"

#include <cmath>

namespace vj
{
//==============================================================================
ConstantParameter::ConstantParameter(const juce::String& name_, int engineIndex_, float value_)
    : Parameter(-1, name_, {}, {}), value(value_)
{
    // Builder steps work here because no effect can be attached during construction. The id of -1
    // passed to the base means that the parameter has none.
    setEngineIndex(engineIndex_);
    makeNotPersistent();
}

std::unique_ptr<Parameter> ConstantParameter::clone() const
{
    return std::unique_ptr<Parameter>(new ConstantParameter(*this));
}

//==============================================================================
FloatParameter::FloatParameter(int id_, const juce::String& name_, const juce::String& label_,
                               float defaultValue_, const juce::String& unit_, const juce::String& extraText_)
    : Parameter(id_, name_, label_, extraText_), unit(unit_), defaultValue(defaultValue_),
      value(defaultValue_)
{
}

std::unique_ptr<Parameter> FloatParameter::clone() const
{
    // The formatter is copied too, so anything it captured by reference or pointer is shared with
    // the clone.
    return std::unique_ptr<Parameter>(new FloatParameter(*this));
}

bool FloatParameter::storeValue(float newValue) noexcept
{
    // NaN compares unequal to everything, so a NaN on either side counts as a change.
    if (newValue == value)
        return false;
    value = newValue;
    return true;
}

bool FloatParameter::setValue(float newValue)
{
    return storeValue(newValue);
}

juce::String FloatParameter::getValueText(bool withUnit) const
{
    // A derived class with a normalised form overrides normalisedForText(), and its end points can
    // then be named in the text.
    return formatValue(normalisedForText(), value, withUnit);
}

juce::String FloatParameter::formatValue(std::optional<float> normalised, float valueToShow,
                                         bool withUnit) const
{
    // A formatter replaces the unit-based text completely. It is not told about withUnit, so it
    // has to settle the unit itself.
    if (formatter)
        return formatter(normalised, valueToShow);
    return formatParameterValue(normalised, valueToShow, unit, withUnit);
}

//==============================================================================
BoolParameter::BoolParameter(int id_, const juce::String& name_, const juce::String& label_,
                             bool defaultValue_, const juce::String& offText_, const juce::String& onText_,
                             const juce::String& extraText_)
    : Parameter(id_, name_, label_, extraText_), offText(offText_), onText(onText_),
      defaultValue(defaultValue_), value(defaultValue_)
{
}

std::unique_ptr<Parameter> BoolParameter::clone() const
{
    return std::unique_ptr<Parameter>(new BoolParameter(*this));
}

bool BoolParameter::setBool(bool newValue)
{
    // The other setters arrive here with their 0.5 threshold applied, so 0.49 means off and a
    // stored 7 means on. A NaN fails that test and also means off.
    const bool changed = newValue != value;
    value = newValue;
    return changed;
}

//==============================================================================
DiscreteParameter::DiscreteParameter(int id_, const juce::String& name_, const juce::String& label_,
                                     int defaultIndex_, const juce::StringArray& itemTexts_,
                                     const juce::String& extraText_)
    : Parameter(id_, name_, label_, extraText_), itemTexts(itemTexts_), defaultIndex(defaultIndex_),
      index(defaultIndex_)
{
}

std::unique_ptr<Parameter> DiscreteParameter::clone() const
{
    return std::unique_ptr<Parameter>(new DiscreteParameter(*this));
}

bool DiscreteParameter::setIndex(int newIndex)
{
    // The index is not checked against the items. One beyond them is kept and shows an empty text,
    // so callers have to pass a valid one.
    const bool changed = newIndex != index;
    index = newIndex;
    return changed;
}

bool DiscreteParameter::setValue(float newValue)
{
    // Adding a half before truncating rounds values from 0 up to the nearest item: 1.4 gives 1 and
    // 1.5 gives 2.
    return setIndex(truncateToInt((double)newValue + 0.5));
}

int DiscreteParameter::indexForNormalised(float normalised) const
{
    const int items = itemTexts.size();
    if (items == 1)
        return 0;
    // With four items, 0.4 gives 1.7 and selects item 1, while 1.0 gives 3.5 and selects item 3.
    // The half also absorbs rounding errors, so the result of normalisedForIndex() leads back to
    // the same item.
    return truncateToInt((double)(items - 1) * normalised + 0.5);
}

float DiscreteParameter::normalisedForIndex(int itemIndex) const
{
    // A single item would mean dividing by 0, so it sits in the middle of the range instead.
    const int states = itemTexts.size();
    if (states == 1)
        return 0.5f;
    return (float)itemIndex / (float)(states - 1);
}

float DiscreteParameter::limitStoredValue(float storedIndex) const
{
    // Without items the last index would be -1, below the lower limit, so it is raised to 0. A
    // fraction inside the range passes through and is rounded later by setValue().
    const int lastIndex = juce::jmax(0, itemTexts.size() - 1);
    return juce::jlimit(0.0f, (float)lastIndex, storedIndex);
}

//==============================================================================
ListParameter::ListParameter(int id_, const juce::String& name_, const juce::String& label_,
                             const juce::StringArray& itemTexts_, const juce::Array<float>& itemValues_,
                             const juce::String& extraText_)
    : DiscreteParameter(id_, name_, label_, 0, itemTexts_, extraText_), itemValues(itemValues_)
{
}

std::unique_ptr<Parameter> ListParameter::clone() const
{
    return std::unique_ptr<Parameter>(new ListParameter(*this));
}

bool ListParameter::setValue(float newValue)
{
    // Item 0 is the first candidate and the rest are scanned from the end, each replacing it only
    // when strictly nearer. For values 0, 10 and 20, an input of 15 selects 20, because 10 is just
    // as far but comes later, and 5 stays at 0. A NaN is never nearer, so it selects item 0.
    int best = 0;
    float bestDistance = std::abs(newValue - itemValues[0]);
    for (int i = itemValues.size() - 1; i >= 1; --i)
    {
        const float distance = std::abs(newValue - itemValues[i]);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    // The base setValue() would take its argument for an index, so the found position goes to
    // setIndex(). Normalised values still run over positions: 0.5 selects the middle of three
    // items whatever they are worth.
    return setIndex(best);
}

//==============================================================================
StringParameter::StringParameter(const juce::String& name_, const juce::String& label_,
                                 const juce::String& defaultText_, const juce::String& extraText_)
    : Parameter(-1, name_, label_, extraText_), defaultText(defaultText_), text(defaultText_)
{
}

std::unique_ptr<Parameter> StringParameter::clone() const
{
    return std::unique_ptr<Parameter>(new StringParameter(*this));
}

bool StringParameter::setString(const juce::String& newText)
{
    // juce::String's == compares exactly, case included.
    const bool changed = newText != text;
    text = newText;
    return changed;
}

std::unique_ptr<juce::XmlElement> StringParameter::writeXml() const
{
    auto element = std::make_unique<juce::XmlElement>(ParameterXml::tag);
    element->setAttribute(ParameterXml::nameAttribute, getName());
    // The text needs its own attribute, since the base writes getValue(), which is 0 for this
    // class.
    element->setAttribute("value", text);
    return element;
}

juce::String StringParameter::readXml(const juce::XmlElement& element)
{
    if (auto error = checkNameAttribute(element); error.isNotEmpty())
        return error;
    // An empty attribute is a valid empty text; only a missing one is an error.
    if (!element.hasAttribute("value"))
        return "missing \"value\" attribute";
    setString(element.getStringAttribute("value"));
    return {};
}

//==============================================================================
EventParameter::EventParameter(int id_, const juce::String& name_, const juce::String& label_, float value_,
                               const juce::String& extraText_)
    : Parameter(id_, name_, label_, extraText_), value(value_)
{
}

std::unique_ptr<Parameter> EventParameter::clone() const
{
    return std::unique_ptr<Parameter>(new EventParameter(*this));
}

bool EventParameter::setValue(float newValue)
{
    // Setting 1 again while the value is still 1 reports no change, so a trigger must return to 0
    // before the same value counts again. This class does not reset itself.
    if (newValue == value)
        return false;
    value = newValue;
    return true;
}

} // namespace vj
