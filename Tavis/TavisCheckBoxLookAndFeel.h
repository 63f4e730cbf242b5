#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Check boxes of the family: a filled square with a tick, then the label. */
class TavisCheckBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TavisCheckBoxLookAndFeel();

    static TavisCheckBoxLookAndFeel& getSharedInstance();

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;

    const juce::Font& getFont() const noexcept { return font; }

private:
    juce::Font font;
    juce::Path tickShape;
};
