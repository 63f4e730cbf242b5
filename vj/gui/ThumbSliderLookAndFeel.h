#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Draws a linear slider as nothing but a thumb image centred on the slider position. */
class ThumbSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    /** A negative radius becomes half the thumb's larger logical side. */
    ThumbSliderLookAndFeel(const ScaledImage& thumb, int radius, float disabledOpacity);

    int getSliderThumbRadius(juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;

private:
    ScaledImage thumb_;
    int thumbRadius_;
    float disabledOpacity_;
};

} // namespace vj
