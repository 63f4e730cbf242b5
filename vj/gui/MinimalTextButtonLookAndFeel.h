#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Draws text buttons as bare text: no background, the text in the button's colour for its
    toggle state, at half alpha when disabled. */
class MinimalTextButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MinimalTextButtonLookAndFeel() = default;

    /** Copies the font; null goes back to the default text-button font. */
    void setFont(const juce::Font* font);
    void setJustification(int flags) noexcept { justification_ = flags; }

    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    juce::Font font_;
    bool hasFont_ = false;
    int justification_ = juce::Justification::centred;
};

} // namespace vj
