/*
 * Creates the editor through createTextEditor and then applies the style; colour ids missing from
 * the map are left untouched.
 */
#include "vj/gui/TextEditorStyle.h"

#include "vj/gui/HackedTextEditor1.h"

namespace vj
{

juce::TextEditor* makeTextEditor(const juce::String& name, const TextEditorStyle& style)
{
    auto* editor = createTextEditor(name, style.passwordCharacter);
    editor->setFont(style.font);
    editor->setBorder(style.border);
    for (const auto& [id, colour] : style.colours)
        editor->setColour(id, colour);
    return editor;
}

} // namespace vj
