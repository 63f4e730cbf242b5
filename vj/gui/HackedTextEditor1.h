#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A text editor that, while it has the keyboard focus, lives as a borderless top-level window at
    its place on screen, so that a host which takes keystrokes from plug-in windows cannot steal
    the ones meant for the field. It returns into its parent, at its old bounds, when it loses the
    focus; focus changes caused by these moves themselves are ignored. */
class HackedTextEditor1 : public juce::TextEditor
{
public:
    HackedTextEditor1(const juce::String& name, juce::juce_wchar passwordCharacter);

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

private:
    juce::Component::SafePointer<juce::Component> savedParent;
    juce::Rectangle<int> savedBounds;
    bool busy = false;
};

/** Whether text fields in this host are plain JUCE text editors: hosts whose own keyboard handling
    gets along with them, and that misbehave with floating text windows. */
bool usesPlainTextEditors(juce::PluginHostType::HostType hostType);

/** A new text editor for the host the process runs in (determined once): plain in the hosts of
    usesPlainTextEditors, otherwise a HackedTextEditor1. Owned by the caller. */
juce::TextEditor* createTextEditor(const juce::String& name, juce::juce_wchar passwordCharacter);
juce::TextEditor* createTextEditorForHost(juce::PluginHostType::HostType hostType, const juce::String& name,
                                          juce::juce_wchar passwordCharacter);

} // namespace vj
