/*
 * Draws buttons and sliders from one frame set, reading its frames as button states or as slider
 * positions depending on the widget. The constructor takes the hit area from the same set. Both
 * slider callbacks reduce the position to a proportion and share drawAtProportion_.
 */
#include "vj/gui/SpriteLookAndFeel.h"

namespace vj
{

SpriteLookAndFeel::SpriteLookAndFeel(const SpriteFrames& frames) : frames_(frames)
{
    // Any other shape value leaves the inherited hit area as it was constructed.
    if (frames.hitShape == 0)
        setHitRectangle(frames.hitRectangle);
    else if (frames.hitShape == 1)
        setHitCircle(frames.hitEllipse.getCentre(), frames.hitEllipse.getWidth() * 0.5f);
}

void SpriteLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const int base = button.getToggleState() ? 4 : 0;
    const bool enabled = button.isEnabled();
    const int state = !enabled ? base + 3 : down ? base + 2 : highlighted ? base + 1 : base;
    // A state's own frame is drawn as enabled, since a disabled frame already shows that state;
    // only the base frame standing in for it is dimmed.
    if (state != base && !frames_.getFrame(state).isEmpty())
        frames_.drawFrame(g, state, true);
    else
        frames_.drawFrame(g, base, enabled);
}

void SpriteLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                         juce::Slider::SliderStyle, juce::Slider& slider)
{
    drawAtProportion_(g, slider, (float)slider.valueToProportionOfLength(slider.getValue()));
}

void SpriteLookAndFeel::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                         float, float, juce::Slider& slider)
{
    drawAtProportion_(g, slider, sliderPosProportional);
}

void SpriteLookAndFeel::drawAtProportion_(juce::Graphics& g, juce::Slider& slider, float proportion) const
{
    const int count = frames_.getNumFrames();
    int index = 0;
    // A single frame is shown whatever the position, even NaN. With five frames, 0.5 gives 2.5 and
    // so frame 2, and 1.0 gives 4.5 and so frame 4. An empty set fails the range test below and
    // draws nothing.
    if (count != 1)
    {
        const float nearest = (float)(count - 1) * proportion + 0.5f;
        if (!(nearest >= 0.0f && nearest < (float)count)) // also a NaN position
            return;
        index = (int)nearest;
    }
    frames_.drawFrame(g, index, slider.isEnabled());
}

} // namespace vj
