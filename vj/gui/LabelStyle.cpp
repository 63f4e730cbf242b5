/*
 * Builds a JUCE label by applying a style's settings one by one.
 */
#include "vj/gui/LabelStyle.h"

namespace vj
{

juce::Label* makeInfoLabel(const juce::String& name, const LabelStyle& style)
{
    auto* label = new juce::Label(name, {});
    label->setJustificationType(style.justification);
    // The second argument extends the choice to child components, such as the label's text editor.
    label->setInterceptsMouseClicks(style.interceptsMouseClicks, style.interceptsMouseClicks);
    label->setFont(style.font);
    label->setBorderSize(style.border);
    label->setMinimumHorizontalScale(style.minimumHorizontalScale);
    for (const auto& [id, colour] : style.colours)
        label->setColour(id, colour);
    // The label does not take ownership, so the look-and-feel must outlive it.
    if (style.lookAndFeel != nullptr)
        label->setLookAndFeel(style.lookAndFeel);
    return label;
}

} // namespace vj
