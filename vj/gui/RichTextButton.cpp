/*
 * Builds text buttons from an options record or from plain text, and lets a hit area limit where
 * they can be clicked.
 */
#include "vj/gui/RichTextButton.h"

namespace vj
{

RichTextButton::RichTextButton(const juce::String& name, const Options& options)
    : WithRightButtonIgnored<juce::TextButton>(name)
{
    // A JUCE button starts with its name as its text, so the text is cleared.
    setButtonText({});
    for (const auto& property : options.properties)
        getProperties().set(property.name, property.value);
    setClickingTogglesState(options.clickingTogglesState);
    setRadioGroupId(options.radioGroupId);
    // The pointer is not owned: the look and feel must outlive its use by the button.
    if (options.lookAndFeel != nullptr)
        setLookAndFeel(options.lookAndFeel);
    for (const auto& [id, colour] : options.colours)
        setColour(id, colour);
    setWantsKeyboardFocus(options.wantsKeyboardFocus);
}

RichTextButton::RichTextButton(const juce::String& name, const juce::String& text)
    : WithRightButtonIgnored<juce::TextButton>(name)
{
    setButtonText(text);
}

bool RichTextButton::hitTest(int x, int y)
{
    // A point must pass both tests, so the hit area can narrow the component's own area but not
    // extend it.
    return juce::Component::hitTest(x, y) && SettableHitArea::hitTest(x, y);
}

std::unique_ptr<RichTextButton> makeRichTextButton(const juce::String& name,
                                                   const RichTextButton::Options& options)
{
    return std::make_unique<RichTextButton>(name, options);
}

} // namespace vj
