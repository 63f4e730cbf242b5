#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Flat text and icon buttons of the family; the accent colour marks a pressed or switched-on button.
    One instance draws one icon, so each icon button owns its own look-and-feel. */
class TavisButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TavisButtonLookAndFeel();

    /** The icon every button drawn by this instance shows, fitted from its design box onto the button. */
    void setIcon(const juce::Path& icon, const juce::PathStrokeType& stroke, juce::Rectangle<float> designBox,
                 int placement);
    /** Text ascent as a part of the button height. */
    void setTextHeightRatio(float ratio) noexcept { textHeightRatio = ratio; }

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

private:
    static bool isOn_(const juce::Button& button, bool down);
    juce::Colour foregroundFor_(const juce::Button& button, bool down) const;

    juce::Path iconPath;
    juce::PathStrokeType iconStroke{1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt};
    juce::Rectangle<float> iconDesignBox;
    int iconPlacement = juce::RectanglePlacement::centred;
    float textHeightRatio = 0.5f;
    juce::Typeface::Ptr typeface;
};
