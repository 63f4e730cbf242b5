/*
 * Draws a rotary slider by turning its position into a frame index and painting that box frame;
 * the constructor may first ask the box to preload its frames.
 */
#include "vj/gui/box/KnobLaF.h"

namespace vj::box
{

KnobLaF::Options KnobLaF::Options::withPreloadFrames(Box::PreloadFrames mode) const
{
    auto copy = *this;
    copy.preloadFrames = mode;
    return copy;
}

KnobLaF::Options KnobLaF::Options::withoutPreloadFrames() const
{
    auto copy = *this;
    copy.preloadFrames.reset();
    return copy;
}

KnobLaF::Options KnobLaF::Options::withUnloadDelay(int seconds) const
{
    auto copy = *this;
    copy.unloadDelaySeconds = seconds;
    return copy;
}

KnobLaF::KnobLaF(Box& box, const Options& options)
    : StationaryWidgetLookAndFeelBase(box, options.unloadDelaySeconds)
{
    // An empty option skips the request altogether, which withoutPreloadFrames relies on.
    if (options.preloadFrames)
        box.preloadFrames(*options.preloadFrames);
}

KnobLaF::KnobLaF(Box& box, Box::PreloadFrames preloadMode, int unloadDelaySeconds)
    : KnobLaF(box, Options().withPreloadFrames(preloadMode).withUnloadDelay(unloadDelaySeconds))
{
}

// JUCE already passes the position as a 0..1 proportion, so it goes straight to chooseFrame; the
// angles are ignored because the rotation is in the frames.
void KnobLaF::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional, float,
                               float, juce::Slider& slider)
{
    auto& box = getBox();
    drawWidgetImage(g, slider, box.getFrame(chooseFrame(sliderPosProportional, box.getNumFrames())));
}

} // namespace vj::box
