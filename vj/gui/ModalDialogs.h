#pragma once

#include "vj/core/PluginEditorComponent.h" // dismissModalComponents

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

class ComponentContainer;

/** Shows the panel in a modal PluginDialog centred on relativeTo (the screen or the active
    window when null) and returns the dialog. The dialog owns the panel and deletes itself with it
    when its modal state ends, after passing the result to the callback (may be null). When
    relativeTo is deleted first, the dialog closes at once and the callback is deleted unused. */
juce::Component* launchPluginDialog(const juce::String& title, int requiredButtons,
                                    ComponentContainer* content, int modalId, juce::Component* relativeTo,
                                    juce::ModalComponentManager::Callback* callback);

/** A message with an "OK" button; modal id -1. */
void showMessageDialog(const juce::String& title, const juce::String& message,
                       juce::Justification justification, juce::Component* relativeTo);

/** A message beside a spinning waiting wheel, without buttons; its owner ends it with
    setModalComponentState or dismissModalComponents when the work is done. */
void showWaitingDialog(const juce::String& title, const juce::String& message, int modalId,
                       juce::Component* relativeTo);

/** A label named "messageLabel" sized to the text's lines, taking no clicks; owned by the caller. */
juce::Label* makeMessageLabel(const juce::String& text, const juce::Font& font,
                              juce::Justification justification);

/** Ends the modal state of the currently modal component with the result; nothing when none is. */
void setModalComponentState(int result);

void setModalId(juce::Component& window, int id);
/** Whether the window carries the modal id; a window without one counts as -1. */
bool hasModalId(const juce::Component* window, int id);

} // namespace vj
