/*
 * Supplies the shared behaviour of effect parameters: neutral answers for operations a class does
 * not implement, builder steps, attachment to an effect and the XML form of a numeric value.
 * Saving and loading go through virtual calls, so a derived class usually gets both by overriding
 * the value getters, setters and limitStoredValue(). Configuration has to come before attachTo(),
 * because the effect pointer doubles as the lock that turns builder steps into no-ops. Two free
 * functions at the end give derived classes one common change test and one common float-to-int
 * conversion.
 */
#include "vj/core/Parameter.h"

#include "vj/core/Effect.h"
#include "vj/core/base/Identifiers.h"

#include <cmath>
#include <limits>

namespace vj
{
Parameter::Parameter(int id_, const juce::String& name_, const juce::String& label_,
                     const juce::String& extraText_)
    : name(name_), label(label_), id(id_), extraText(extraText_)
{
}

// The null effect makes the builder steps work again on the copy, which can then be attached to
// another effect.
Parameter::Parameter(const Parameter& other)
    : name(other.name), label(other.label), id(other.id), persistent(other.persistent),
      excludedFromPresets(other.excludedFromPresets), extraText(other.extraText),
      properties(other.properties), engineIndex(other.engineIndex), effect(nullptr)
{
}

Parameter::~Parameter() = default;

std::unique_ptr<juce::XmlElement> Parameter::writeXml() const
{
    auto element = std::make_unique<juce::XmlElement>(ParameterXml::tag);
    element->setAttribute(ParameterXml::nameAttribute, name);
    // getValue() is virtual, so a plain choice stores its index, a list the value of its item and
    // a switch 0 or 1.
    element->setAttribute("user_value", (double)getValue());
    return element;
}

juce::String Parameter::readXml(const juce::XmlElement& element)
{
    // Every check comes before setValue(), so an element that is refused leaves the current value
    // as it was.
    if (!element.hasTagName(ParameterXml::tag))
        return "wrong parameter tag";

    if (auto error = checkNameAttribute(element); error.isNotEmpty())
        return error;

    if (!element.hasAttribute("user_value"))
        return "missing \"user_value\" attribute";

    // The default replaces a number that is not finite, and the limit is applied before the
    // setter, which may check no range itself. With three items, a stored 7 becomes index 2. The
    // setter's answer is dropped because an unchanged value is not an error.
    setValue(limitStoredValue(readNumberAttribute(element, "user_value", getDefaultValue())));
    return {};
}

bool Parameter::setBool(bool)
{
    return false;
}
bool Parameter::setNormalised(float)
{
    return false;
}
bool Parameter::setValue(float)
{
    return false;
}
bool Parameter::setIndex(int)
{
    return false;
}
bool Parameter::setSynced(bool)
{
    return false;
}
bool Parameter::setString(const juce::String&)
{
    return false;
}
bool Parameter::setData(const juce::MemoryBlock&)
{
    return false;
}

bool Parameter::getBool() const
{
    return false;
}
float Parameter::getNormalised() const
{
    return 0.0f;
}
float Parameter::getValue() const
{
    return 0.0f;
}
int Parameter::getIndex() const
{
    return 0;
}
int Parameter::getNumStates() const
{
    return 0;
}
bool Parameter::isSynced() const
{
    return false;
}
juce::String Parameter::getString() const
{
    return {};
}
juce::MemoryBlock Parameter::getData() const
{
    return {};
}

bool Parameter::getDefaultBool() const
{
    return false;
}
float Parameter::getDefaultNormalised() const
{
    return 0.0f;
}
float Parameter::getDefaultValue() const
{
    return 0.0f;
}
int Parameter::getDefaultIndex() const
{
    return 0;
}

juce::String Parameter::getValueText(bool) const
{
    return {};
}
juce::String Parameter::getUnitText() const
{
    return {};
}
juce::String Parameter::getTextForIndex(int) const
{
    return {};
}
juce::String Parameter::getTextForNormalised(float, bool) const
{
    return {};
}

void Parameter::effectAttached() {}

float Parameter::limitStoredValue(float value) const
{
    return value;
}

juce::StringArray Parameter::getAllStateTexts() const
{
    juce::StringArray texts;
    for (int i = 0; i < getNumStates(); ++i)
        texts.add(getTextForIndex(i));
    return texts;
}

bool Parameter::isEngineParameter() const noexcept
{
    // One bit per kind: bits 2, 5, 7, 9 and 10 give 1700. Kind 5 shifts this to 53, which is odd,
    // so true; kind 6 shifts it to 26, so false.
    constexpr unsigned engineKinds = (1u << kindEngineContinuous) | (1u << kindEngineBool) |
                                     (1u << kindEngineDiscrete) | (1u << kindEngineList) |
                                     (1u << kindEngineSyncable);
    const int kind = getKind();
    // The range test must come first, since shifting by a negative or too large count is
    // undefined. It also rules out kinds 12 and 13.
    return kind >= 0 && kind <= kindEngineSyncable && ((engineKinds >> kind) & 1u) != 0;
}

Parameter& Parameter::setId(int newId)
{
    // An attached parameter ignores the step without notice; returning the object either way keeps
    // a chain of builder steps going.
    if (!isAttached())
        id = newId;
    return *this;
}

Parameter& Parameter::setEngineIndex(int newEngineIndex)
{
    if (!isAttached())
        engineIndex = newEngineIndex;
    return *this;
}

Parameter& Parameter::makeNotPersistent()
{
    if (!isAttached())
        persistent = false;
    return *this;
}

Parameter& Parameter::excludeFromPresets()
{
    if (!isAttached())
        excludedFromPresets = true;
    return *this;
}

Parameter& Parameter::setProperty(const juce::String& key, const juce::String& value)
{
    if (!isAttached())
        properties.set(key, value);
    return *this;
}

void Parameter::attachTo(Effect& owner)
{
    if (effect != nullptr)
        return;
    // The pointer is set before the hook runs, so an override of effectAttached() can already use
    // getEffect() and getEffectType().
    effect = &owner;
    effectAttached();
}

int Parameter::getEffectType() const noexcept
{
    return effect != nullptr ? effect->getType() : -1;
}

float Parameter::readNumberAttribute(const juce::XmlElement& element, const juce::String& attribute,
                                     float whenNotFinite)
{
    // A missing attribute or a text without a number reads as 0, which passes as finite, so
    // callers must check beforehand that the attribute exists.
    const double number = element.getDoubleAttribute(attribute);
    if (!std::isfinite(number))
        return whenNotFinite;
    // Finite doubles beyond the float range would become infinities when narrowed.
    constexpr double floatMax = (double)std::numeric_limits<float>::max();
    return (float)juce::jlimit(-floatMax, floatMax, number);
}

juce::String Parameter::checkNameAttribute(const juce::XmlElement& element) const
{
    const auto given = element.getStringAttribute(ParameterXml::nameAttribute);
    if (given == name)
        return {};
    return "wrong name: expected \"" + name + "\", got \"" + given + "\"";
}

bool normalisedValuesDiffer(float a, float b) noexcept
{
    // A NaN on either side makes the comparison false, so it counts as no difference, unlike in
    // FloatParameter::storeValue().
    const float difference = std::abs(a - b);
    return (double)difference > 1e-6;
}

int truncateToInt(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    constexpr double lowest = (double)std::numeric_limits<int>::min();
    constexpr double highest = (double)std::numeric_limits<int>::max();
    // Limiting before the cast matters because converting an out-of-range double to int is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 3e10 gives 2147483647.
    return (int)juce::jlimit(lowest, highest, std::trunc(value));
}

} // namespace vj
