#pragma once

#include "vj/core/ParameterRef.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A control can carry its parameter binding in its component properties, so that code without a
    carer (a generic editor content) can find the parameter and the kind of control. */
namespace vj
{

namespace controlType
{
extern const juce::String slider;     // "pSlider"
extern const juce::String button;     // "pButton"
extern const juce::String tally;      // "pTally"
extern const juce::String switch_;    // "pSwitch"
extern const juce::String radio;      // "pRadio"
extern const juce::String syncSwitch; // "pSyncSwitch"
extern const juce::String tap;        // "pTap"
extern const juce::String display;    // "pDisplay"
extern const juce::String editor;     // "pEditor"
extern const juce::String combo;      // "pCombo"
extern const juce::String sprite;     // "pSprite"
} // namespace controlType

void setEffectHandleAndParameterName(const ParameterRef& parameter, juce::Component& component);
/** False, with the output untouched, unless both the handle and the name are present. */
bool getEffectHandleAndParameterName(ParameterRef& parameter, const juce::Component& component);

void setControlType(const juce::String& type, juce::Component& component);
bool getControlType(juce::String& type, const juce::Component& component);

void setRadioIndex(int index, juce::Component& button);
bool getRadioIndex(int& index, const juce::Component& component);

void setEventValue(float value, juce::Component& component);
bool getEventValue(double& value, const juce::Component& component);

/** The type, the handle and the name joined with semicolons. */
void makeControlIdentifier(const juce::String& type, juce::String& identifier, const ParameterRef& parameter);
/** The radio form: "pRadio", the handle, the name and the radio index. */
void makeControlIdentifier(const juce::String& type, juce::String& identifier, const ParameterRef& parameter,
                           int radioIndex);

} // namespace vj
