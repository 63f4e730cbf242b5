/*
 * Decorates another JUCE look-and-feel. Each paint call goes to the inner object first, and the
 * button background, toggle, label and slider calls then add a frame on top through drawHighlight.
 * Whether a frame appears is read from the component's own properties at paint time, so nothing
 * about it is stored here. Font, thumb radius and slider layout queries pass straight through,
 * which keeps measurements in step with what the inner object draws.
 */
#include "vj/gui/HighlightLookAndFeel.h"

namespace vj
{

// A component without the property yields a void var, which converts to false, so unmarked widgets
// count as not write enabled.
bool isWriteEnabled(const juce::Component& component)
{
    return (bool)component.getProperties()["write_enable"];
}

HighlightLookAndFeel::HighlightLookAndFeel(juce::LookAndFeel* inner, bool ownsInner,
                                           const juce::BorderSize<int>& inset)
    : inner_(inner), ownsInner_(ownsInner), inset_(inset)
{
    // Without an inner look-and-feel the widgets are drawn as plain ones, highlighted.
    if (inner_ == nullptr)
    {
        inner_ = new juce::LookAndFeel_V2();
        // Overrides the caller's flag: the fallback was allocated here, so the destructor must
        // free it even when ownsInner was passed as false.
        ownsInner_ = true;
    }
}

HighlightLookAndFeel::~HighlightLookAndFeel()
{
    // An inner object that is not owned must outlive this wrapper, since the drawing calls use the
    // pointer without a check.
    if (ownsInner_)
        delete inner_;
}

void HighlightLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& backgroundColour, bool highlighted,
                                                bool down)
{
    inner_->drawButtonBackground(g, button, backgroundColour, highlighted, down);
    drawHighlight(g, button);
}

void HighlightLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted,
                                          bool down)
{
    // Adds no frame, because a text button's background call has already drawn it.
    inner_->drawButtonText(g, button, highlighted, down);
}

juce::Font HighlightLookAndFeel::getTextButtonFont(juce::TextButton& button, int buttonHeight)
{
    return inner_->getTextButtonFont(button, buttonHeight);
}

void HighlightLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                            bool down)
{
    inner_->drawToggleButton(g, button, highlighted, down);
    drawHighlight(g, button);
}

void HighlightLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    inner_->drawLabel(g, label);
    drawHighlight(g, label);
}

juce::Font HighlightLookAndFeel::getLabelFont(juce::Label& label)
{
    return inner_->getLabelFont(label);
}

void HighlightLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    inner_->drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawHighlight(g, slider);
}

void HighlightLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    inner_->drawRotarySlider(g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle,
                             slider);
    drawHighlight(g, slider);
}

int HighlightLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    return inner_->getSliderThumbRadius(slider);
}

juce::Slider::SliderLayout HighlightLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    return inner_->getSliderLayout(slider);
}

void HighlightLookAndFeel::drawHighlight(juce::Graphics& g, juce::Component& component) const
{
    if (!isWriteEnabled(component))
        return;
    g.setColour(juce::Colour(0xffff0000));
    // The frame follows the component's local bounds: a 100 by 20 label with an inset of 2 on each
    // side gets a 96 by 16 frame at (2, 2).
    g.drawRect(inset_.subtractedFrom(component.getLocalBounds()), 1);
}

} // namespace vj
