/*
 * Turns a linear slider's value into one frame of the box and draws that frame; the option
 * builders each return a changed copy, so calls can be chained.
 */
#include "vj/gui/box/FaderLaF.h"

namespace vj::box
{

FaderLaF::Options FaderLaF::Options::withPreloadFrames(Box::PreloadFrames mode) const
{
    auto copy = *this;
    copy.preloadFrames = mode;
    return copy;
}

FaderLaF::Options FaderLaF::Options::withoutPreloadFrames() const
{
    auto copy = *this;
    copy.preloadFrames.reset();
    return copy;
}

FaderLaF::Options FaderLaF::Options::withUnloadDelay(int seconds) const
{
    auto copy = *this;
    copy.unloadDelaySeconds = seconds;
    return copy;
}

FaderLaF::FaderLaF(Box& box, const Options& options)
    : StationaryWidgetLookAndFeelBase(box, options.unloadDelaySeconds)
{
    // The option is empty by default, so no preloading is requested here unless a mode was set.
    if (options.preloadFrames)
        box.preloadFrames(*options.preloadFrames);
}

void FaderLaF::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto& box = getBox();
    // JUCE passes a linear slider's position in pixels, so the 0..1 proportion is worked out from
    // the value, skew included.
    const auto position = (float)slider.valueToProportionOfLength(slider.getValue());
    drawWidgetImage(g, slider, box.getFrame(chooseFrame(position, box.getNumFrames())));
}

} // namespace vj::box
