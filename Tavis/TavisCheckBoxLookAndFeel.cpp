/*
 * Draws check boxes from a tick shape that is built once in the constructor and scaled to the box
 * on each paint. The box is sized from the label font, and the label gets the width that remains.
 * Hovering and pressing do not change the look.
 */
#include "Tavis/TavisCheckBoxLookAndFeel.h"

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"

TavisCheckBoxLookAndFeel::TavisCheckBoxLookAndFeel() : font(TavisFonts::getFont("Myriad Pro Regular", 18.0f))
{
    // A short stroke down and a longer one up, since y grows downwards. Stroking turns the line
    // into an outline that can be filled, so its thickness scales along with the tick.
    juce::Path line;
    line.startNewSubPath(0.0f, 0.0f);
    line.lineTo(0.5f, 0.5f);
    line.lineTo(1.5f, -0.5f);
    juce::PathStrokeType(0.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(tickShape, line);

    setColour(juce::TextButton::buttonColourId, juce::Colour(TavisPalette::controlFill));
    setColour(juce::TextButton::textColourOffId, juce::Colour(TavisPalette::text));
    setColour(juce::ToggleButton::tickColourId, juce::Colour(TavisPalette::text));
}

TavisCheckBoxLookAndFeel& TavisCheckBoxLookAndFeel::getSharedInstance()
{
    static TavisCheckBoxLookAndFeel instance;
    return instance;
}

void TavisCheckBoxLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    auto bounds = button.getLocalBounds();
    // A font 18 high gives a 19 pixel box, or less if the button is lower.
    const int side = juce::jmin((int)(font.getHeight() + 1.0f), bounds.getHeight());
    // Taking the column off also shrinks bounds, which from here on is the label's area. In a
    // button narrower than the box the column is narrower too, and the box stays centred on it.
    const auto column = bounds.removeFromLeft(juce::jmin(side, bounds.getWidth()));
    const juce::Rectangle<int> box(column.getX() + (column.getWidth() - side) / 2,
                                   bounds.getY() + (bounds.getHeight() - side) / 2, side, side);

    g.setColour(button.findColour(juce::TextButton::buttonColourId));
    g.fillRect(box);

    if (button.getToggleState())
    {
        // Two pixels stay free on each side, so a box of 19 has a tick area of 15; a box under 4
        // pixels gets 0 instead of a negative size.
        const float inner = (float)juce::jmax(side - 4, 0);
        const juce::Rectangle<float> tickArea((float)box.getX() + 2.0f, (float)box.getY() + 2.0f, inner,
                                              inner);
        g.setColour(button.findColour(juce::ToggleButton::tickColourId));
        g.fillPath(tickShape, tickShape.getTransformToScaleToFit(tickArea, true));
    }

    // The gap to the label is a third of the box, 6 pixels for a box of 19, and no more than the
    // width left.
    bounds.removeFromLeft(juce::jmin(bounds.getWidth(), side / 3));
    g.setColour(button.findColour(juce::TextButton::textColourOffId));
    g.setFont(font);
    g.drawText(button.getButtonText(), bounds, juce::Justification::centredLeft, true);
}
