/*
 * Declares the rotary slider look, whose options set frame preloading and the unload delay before
 * construction.
 */
#pragma once

#include "vj/gui/box/StationaryWidgetLookAndFeelBase.h"

namespace vj::box
{

/** Draws a rotary slider as the box frame nearest to its proportional position. */
class KnobLaF : public StationaryWidgetLookAndFeelBase
{
public:
    struct Options
    {
        // Preloading is on by default, unlike in FaderLaF, so a caller who wants none has to call
        // withoutPreloadFrames.
        std::optional<Box::PreloadFrames> preloadFrames = Box::PreloadFrames::onFirstFrameRequest;
        juce::int32 unloadDelaySeconds = -1;

        Options withPreloadFrames(Box::PreloadFrames mode) const;
        Options withoutPreloadFrames() const;
        Options withUnloadDelay(int seconds) const;
    };

    KnobLaF(Box& box, const Options& options);
    // Shorthand that builds an Options from both values; it always sets a preload mode.
    KnobLaF(Box& box, Box::PreloadFrames preloadMode, int unloadDelaySeconds);

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

} // namespace vj::box
