#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Where the preset layer tells the user about a problem. The plug-in shows alert windows; tests
    and headless hosts pass a reporter of their own. */
class PresetProblemReporter
{
public:
    virtual ~PresetProblemReporter() = default;

    virtual void showProblem(const juce::String& title, const juce::String& message) = 0;

    /** Shows the file or folder in the system's file browser. */
    virtual void revealFile(const juce::File& file) = 0;
};

/** Asynchronous alert windows without icon and with one "OK" button, attached to a component while
    it exists. */
class AlertWindowProblemReporter : public PresetProblemReporter
{
public:
    explicit AlertWindowProblemReporter(juce::Component* associatedComponent = nullptr);

    void showProblem(const juce::String& title, const juce::String& message) override;
    void revealFile(const juce::File& file) override;

private:
    juce::Component::SafePointer<juce::Component> component;
};

} // namespace vj
