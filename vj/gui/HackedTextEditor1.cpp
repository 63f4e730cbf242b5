/*
 * Moves a text editor onto the desktop when it gains the focus and back into its parent when it
 * loses it, and chooses by host whether to create such an editor or a plain one. Both moves can
 * cause focus callbacks of their own, which the shared busy flag turns away.
 */
#include "vj/gui/HackedTextEditor1.h"

namespace vj
{

HackedTextEditor1::HackedTextEditor1(const juce::String& name, juce::juce_wchar passwordCharacter)
    : juce::TextEditor(name, passwordCharacter)
{
}

void HackedTextEditor1::focusGained(FocusChangeType cause)
{
    if (busy)
        return;
    juce::TextEditor::focusGained(cause);
    if (isOnDesktop())
        return;

    // Saved before addToDesktop, which detaches the editor from its parent and makes its bounds
    // screen coordinates.
    savedParent = getParentComponent();
    savedBounds = getBounds();
    const juce::ScopedValueSetter<bool> moving(busy, true);
    addToDesktop(0, nullptr);
    grabKeyboardFocus();
}

void HackedTextEditor1::focusLost(FocusChangeType cause)
{
    if (busy)
        return;
    // The SafePointer reads null once the parent is deleted, and then no move is made.
    if (isOnDesktop() && savedParent != nullptr)
    {
        const juce::ScopedValueSetter<bool> moving(busy, true);
        // Reparenting comes first because savedBounds are relative to the parent.
        savedParent->addChildComponent(this);
        setBounds(savedBounds);
    }
    juce::TextEditor::focusLost(cause);
}

bool usesPlainTextEditors(juce::PluginHostType::HostType hostType)
{
    using Host = juce::PluginHostType;
    switch (hostType)
    {
    case Host::CakewalkSonar8:
    case Host::CakewalkSonarGeneric:
    case Host::CakewalkByBandlab:
    case Host::MagixSamplitude:
    case Host::Tracktion3:
    case Host::TracktionGeneric:
    case Host::TracktionWaveform:
        return true;
    // An unrecognised host gets the floating editor.
    default:
        return false;
    }
}

juce::TextEditor* createTextEditorForHost(juce::PluginHostType::HostType hostType, const juce::String& name,
                                          juce::juce_wchar passwordCharacter)
{
    if (usesPlainTextEditors(hostType))
        return new juce::TextEditor(name, passwordCharacter);
    return new HackedTextEditor1(name, passwordCharacter);
}

juce::TextEditor* createTextEditor(const juce::String& name, juce::juce_wchar passwordCharacter)
{
    // Detected on the first call and kept, as the host cannot change while the process runs.
    static const auto hostType = juce::PluginHostType().type;
    return createTextEditorForHost(hostType, name, passwordCharacter);
}

} // namespace vj
