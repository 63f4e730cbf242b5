/*
 * Draws a linear slider as just a thumb image, leaving the track to whatever lies behind it. The
 * radius fixed at construction tells the slider how much room the thumb needs, while drawing
 * centres the image on the slider position.
 */
#include "vj/gui/ThumbSliderLookAndFeel.h"

namespace vj
{

ThumbSliderLookAndFeel::ThumbSliderLookAndFeel(const ScaledImage& thumb, int radius, float disabledOpacity)
    : thumb_(thumb), thumbRadius_(radius < 0 ? juce::jmax(thumb.getWidth(), thumb.getHeight()) / 2 : radius),
      disabledOpacity_(disabledOpacity)
{
}

int ThumbSliderLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    return thumbRadius_;
}

// Left empty on purpose: the inherited version would paint a track.
void ThumbSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float,
                                                        float, juce::Slider::SliderStyle, juce::Slider&)
{
}

void ThumbSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const juce::Graphics::ScopedSaveState save(g);
    g.setOpacity(slider.isEnabled() ? 1.0f : disabledOpacity_);
    const int p = juce::roundToInt(sliderPos);
    // The thumb follows the position along the slider and is centred across it; styles other than
    // these two get the inherited thumb.
    if (style == juce::Slider::LinearVertical)
        thumb_.drawAt(g, x + (width - thumb_.getWidth()) / 2, p - thumb_.getHeight() / 2);
    else if (style == juce::Slider::LinearHorizontal)
        thumb_.drawAt(g, p - thumb_.getWidth() / 2, y + (height - thumb_.getHeight()) / 2);
    else
        juce::LookAndFeel_V2::drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos,
                                                    maxSliderPos, style, slider);
}

} // namespace vj
