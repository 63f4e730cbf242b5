#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace vj
{

/** How a framework text field looks: password character (0 for none), font, border and colours. */
struct TextEditorStyle
{
    juce::juce_wchar passwordCharacter = 0;
    juce::Font font;
    juce::BorderSize<int> border{1, 1, 1, 3};
    std::map<int, juce::Colour> colours;
};

/** A host-dependent text editor (createTextEditor) in the style; owned by the caller. */
juce::TextEditor* makeTextEditor(const juce::String& name, const TextEditorStyle& style);

} // namespace vj
