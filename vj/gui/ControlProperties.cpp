/*
 * Stores a control's binding, kind, radio index and event value as named properties on the
 * component, and reads them back. The property names are private to this code, so the setters and
 * getters must agree on the type stored under each one. Getters look the property up by pointer,
 * which tells a missing value from a stored zero or empty string, and leave their output untouched
 * when they return false. The identifier functions use no properties; they build a string from the
 * values passed in.
 */
#include "vj/gui/ControlProperties.h"

namespace vj
{

namespace controlType
{
// These strings are built during static initialisation, so a global object in another source file
// must not rely on them in its constructor.
const juce::String slider{"pSlider"};
const juce::String button{"pButton"};
const juce::String tally{"pTally"};
const juce::String switch_{"pSwitch"};
const juce::String radio{"pRadio"};
const juce::String syncSwitch{"pSyncSwitch"};
const juce::String tap{"pTap"};
const juce::String display{"pDisplay"};
const juce::String editor{"pEditor"};
const juce::String combo{"pCombo"};
const juce::String sprite{"pSprite"};
} // namespace controlType

namespace
{
const juce::Identifier effectHandleProperty{"vj_effectHandle"};
const juce::Identifier parameterNameProperty{"vj_parameterName"};
const juce::Identifier controlTypeProperty{"vj_controlType"};
const juce::Identifier radioIndexProperty{"vj_radioIndex"};
const juce::Identifier eventValueProperty{"vj_eventValue"};
} // namespace

void setEffectHandleAndParameterName(const ParameterRef& parameter, juce::Component& component)
{
    auto& properties = component.getProperties();
    // Stored as an int because the getter casts back to int before building the ParameterRef.
    properties.set(effectHandleProperty, static_cast<int>(parameter.effectHandle));
    properties.set(parameterNameProperty, parameter.name);
}

bool getEffectHandleAndParameterName(ParameterRef& parameter, const juce::Component& component)
{
    const auto& properties = component.getProperties();
    const auto* handle = properties.getVarPointer(effectHandleProperty);
    const auto* name = properties.getVarPointer(parameterNameProperty);
    // Both lookups come before the write, so half a binding does not alter the output.
    if (handle == nullptr || name == nullptr)
        return false;
    parameter = ParameterRef(static_cast<int>(*handle), name->toString());
    return true;
}

void setControlType(const juce::String& type, juce::Component& component)
{
    component.getProperties().set(controlTypeProperty, type);
}

bool getControlType(juce::String& type, const juce::Component& component)
{
    const auto* value = component.getProperties().getVarPointer(controlTypeProperty);
    if (value == nullptr)
        return false;
    type = value->toString();
    return true;
}

void setRadioIndex(int index, juce::Component& button)
{
    button.getProperties().set(radioIndexProperty, index);
}

bool getRadioIndex(int& index, const juce::Component& component)
{
    const auto* value = component.getProperties().getVarPointer(radioIndexProperty);
    if (value == nullptr)
        return false;
    index = static_cast<int>(*value);
    return true;
}

void setEventValue(float value, juce::Component& component)
{
    // Widening to double is exact, but the float's rounding stays: 0.1f reads back as about
    // 0.1000000015, not 0.1.
    component.getProperties().set(eventValueProperty, static_cast<double>(value));
}

bool getEventValue(double& value, const juce::Component& component)
{
    const auto* stored = component.getProperties().getVarPointer(eventValueProperty);
    if (stored == nullptr)
        return false;
    value = static_cast<double>(*stored);
    return true;
}

// For type "pSlider", handle 3 and name "Gain" the result is "pSlider;3;Gain". The name goes in
// unescaped.
void makeControlIdentifier(const juce::String& type, juce::String& identifier, const ParameterRef& parameter)
{
    identifier = type + ";" + juce::String(parameter.effectHandle) + ";" + parameter.name;
}

void makeControlIdentifier(const juce::String& type, juce::String& identifier, const ParameterRef& parameter,
                           int radioIndex)
{
    // This overwrites the identifier, so the index must be appended afterwards: "pRadio;3;Mode"
    // becomes "pRadio;3;Mode;2".
    makeControlIdentifier(type, identifier, parameter);
    identifier << ";" << radioIndex;
}

} // namespace vj
