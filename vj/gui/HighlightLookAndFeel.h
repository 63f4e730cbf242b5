#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Whether the component carries the property "write_enable" set to true. */
bool isWriteEnabled(const juce::Component& component);

/** Wraps another look-and-feel and frames every button, label and slider that carries the
    component property "write_enable" in red. The drawing of those widgets is the inner
    look-and-feel's; everything else, colours included, is the wrapper's own. */
class HighlightLookAndFeel : public juce::LookAndFeel_V2
{
public:
    HighlightLookAndFeel(juce::LookAndFeel* inner, bool ownsInner, const juce::BorderSize<int>& inset);
    ~HighlightLookAndFeel() override;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;
    void drawLabel(juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont(juce::Label& label) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    int getSliderThumbRadius(juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;

    /** A 1-pixel red frame inside the component's bounds, less the inset, when it is write enabled. */
    void drawHighlight(juce::Graphics& g, juce::Component& component) const;

private:
    juce::LookAndFeel* inner_;
    bool ownsInner_;
    juce::BorderSize<int> inset_;
};

} // namespace vj
