#pragma once

#include "vj/gui/box/SettableHitArea.h"
#include "vj/gui/box/SpriteFrames.h"

namespace vj
{

/** Draws buttons (the eight state frames of SpriteButtonLaF) and sliders (frame 0 to the last,
    rounded to the nearest frame) from its own copy of a frame set, and takes its hit area
    from the set's hit shape. A missing state frame shows the base frame of the toggle state. */
class SpriteLookAndFeel : public juce::LookAndFeel_V2, public SettableHitArea
{
public:
    explicit SpriteLookAndFeel(const SpriteFrames& frames);

    const SpriteFrames& getFrames() const noexcept { return frames_; }

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    void drawAtProportion_(juce::Graphics& g, juce::Slider& slider, float proportion) const;

    SpriteFrames frames_;
};

} // namespace vj
