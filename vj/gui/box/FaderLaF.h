#pragma once

#include "vj/gui/box/StationaryWidgetLookAndFeelBase.h"

namespace vj::box
{

/** Draws a linear slider as the box frame nearest to its value's proportion of length. */
class FaderLaF : public StationaryWidgetLookAndFeelBase
{
public:
    struct Options
    {
        std::optional<Box::PreloadFrames> preloadFrames;
        juce::int32 unloadDelaySeconds = -1;

        Options withPreloadFrames(Box::PreloadFrames mode) const;
        Options withoutPreloadFrames() const;
        Options withUnloadDelay(int seconds) const;
    };

    FaderLaF(Box& box, const Options& options);

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
};

} // namespace vj::box
