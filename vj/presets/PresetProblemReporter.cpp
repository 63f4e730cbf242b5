/*
 * Shows preset problems in JUCE's asynchronous message box, so the caller goes on before the user
 * answers; once the associated component is deleted, its SafePointer yields null and the box has
 * no component.
 */
#include "vj/presets/PresetProblemReporter.h"

namespace vj
{

AlertWindowProblemReporter::AlertWindowProblemReporter(juce::Component* associatedComponent)
    : component(associatedComponent)
{
}

void AlertWindowProblemReporter::showProblem(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, title, message, "OK",
                                           component.getComponent());
}

void AlertWindowProblemReporter::revealFile(const juce::File& file)
{
    file.revealToUser();
}

} // namespace vj
