#pragma once

#include "vj/gui/box/LookAndFeelBase.h"

namespace vj::box
{

/** Draws a linear slider as one thumb image that moves along it: "vthumb" for a vertical
    fader, "hthumb" for a horizontal one, or "thumb". The thumb centre is the offset of the
    thumb's grip point from its image edge along the axis (the middle of the hit-test bounds
    by default); the margins are the transparent border of the thumb image around its
    hit-test bounds, so that only the track the grip covers takes clicks. */
class FaderThumbLaF : public LookAndFeelBase
{
public:
    struct Options
    {
        juce::int32 unloadDelaySeconds = -1;
        std::optional<juce::int32> thumbCentre;
        juce::BorderSize<int> hitAreaOutset;

        Options withUnloadDelay(int seconds) const;
        Options withThumbCentre(int offset) const;
        Options withHitAreaOutset(int outset) const;
        Options withHitAreaOutset(int topAndBottom, int leftAndRight) const;
    };

    FaderThumbLaF(Box& box, const Options& options);
    FaderThumbLaF(Box& box, int unloadDelaySeconds);

    const ScaledImage& getThumb() const noexcept { return thumb_; }
    int getThumbCentre() const noexcept { return thumbCentre_; }
    void setThumbCentre(int offset) noexcept { thumbCentre_ = offset; }
    juce::BorderSize<int> getThumbMargins() const noexcept { return margins_; }

    /** The area the thumb covers when it moves from the drawing position (its edge along the
        slider's axis) by a signed distance: the thumb's rectangle grown towards the move. */
    juce::Rectangle<int> getThumbSweepArea(const juce::Slider& slider, int thumbPosition, int distance) const;
    /** The area the thumb covers between two slider positions (in pixels, as JUCE gives them). */
    juce::Rectangle<int> getThumbSweepAreaBetween(const juce::Slider& slider, float fromSliderPos,
                                                  float toSliderPos) const;

    juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    bool hitTest(juce::Component& component, int x, int y) override;

private:
    ScaledImage thumb_;
    juce::int32 thumbCentre_ = 0;
    juce::BorderSize<int> margins_;
};

} // namespace vj::box
