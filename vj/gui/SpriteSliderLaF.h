#pragma once

#include "vj/gui/SpriteLaF.h"

namespace vj
{

/** Draws linear and rotary sliders by mapping the slider position onto its frames: frame 0
    shows the minimum, the last frame the maximum, each frame an equal share of the range. */
class SpriteSliderLaF : public SpriteLaF
{
public:
    /** At least one frame: the frame computation needs one. */
    explicit SpriteSliderLaF(int frameCount);

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    void drawAtProportion_(juce::Graphics& g, juce::Slider& slider, float proportion) const;
};

} // namespace vj
