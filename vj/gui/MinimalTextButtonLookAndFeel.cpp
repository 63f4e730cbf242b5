/*
 * Replaces the stock button drawing with plain text, leaving the background override empty so that
 * nothing is painted behind it.
 */
#include "vj/gui/MinimalTextButtonLookAndFeel.h"

namespace vj
{

void MinimalTextButtonLookAndFeel::setFont(const juce::Font* font)
{
    // After null the old font stays in font_, but the flag keeps it from being used.
    hasFont_ = font != nullptr;
    if (font != nullptr)
        font_ = *font;
}

juce::Font MinimalTextButtonLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    return hasFont_ ? font_ : juce::LookAndFeel_V2::getTextButtonFont(button, buttonHeight);
}

void MinimalTextButtonLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&,
                                                        bool, bool)
{
}

void MinimalTextButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Asking getTextButtonFont here makes a font given to setFont reach the painted text; the text
    // may wrap to two lines.
    g.setFont(getTextButtonFont(button, button.getHeight()));
    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour(button.findColour(colourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText(button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), justification_, 2);
}

} // namespace vj
