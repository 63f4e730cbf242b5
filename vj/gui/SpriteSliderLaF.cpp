/*
 * Turns a slider's position into a frame index and draws that frame, dimmed when the slider is
 * disabled.
 */
#include "vj/gui/SpriteSliderLaF.h"

namespace vj
{

SpriteSliderLaF::SpriteSliderLaF(int frameCount) : SpriteLaF(juce::jmax(1, frameCount)) {}

void SpriteSliderLaF::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The pixel positions passed in are ignored; the proportion comes from the value, including
    // any skew of the slider's range.
    drawAtProportion_(g, slider, (float)slider.valueToProportionOfLength(slider.getValue()));
}

void SpriteSliderLaF::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                       float, float, juce::Slider& slider)
{
    drawAtProportion_(g, slider, sliderPosProportional);
}

void SpriteSliderLaF::drawAtProportion_(juce::Graphics& g, juce::Slider& slider, float proportion) const
{
    const float scaled = (float)getNumFrames() * proportion;
    if (!(scaled >= 0.0f)) // also a NaN position
        return;
    // With four frames, 0.5 selects frame 2; 1.0 scales to 4, one past the end, and is clamped to
    // frame 3.
    const int index = scaled >= (float)getNumFrames() ? getNumFrames() - 1 : (int)scaled;
    drawFrame_(g, index, slider.isEnabled() ? 1.0f : getDisabledOpacity());
}

} // namespace vj
