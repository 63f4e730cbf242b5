/*
 * Draws the closed combo box as a fill and a chevron, with three colour sets: disabled, pressed
 * and normal. Disabled is tested first, so it wins over pressed. Fonts and menu drawing come from
 * the pop-up menu base class.
 */
#include "Tavis/TavisComboBoxLookAndFeel.h"

#include "Tavis/TavisPalette.h"

TavisComboBoxLookAndFeel::TavisComboBoxLookAndFeel()
{
    setColour(juce::ComboBox::textColourId, juce::Colour(TavisPalette::text));
}

TavisComboBoxLookAndFeel& TavisComboBoxLookAndFeel::getSharedInstance()
{
    static TavisComboBoxLookAndFeel instance;
    return instance;
}

void TavisComboBoxLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool isButtonDown, int buttonX,
                                            int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    g.fillAll(juce::Colour(!enabled       ? TavisPalette::disabledFill
                           : isButtonDown ? TavisPalette::accent
                                          : TavisPalette::controlFill));

    // Restores the context at the end, so that the transform added below does not affect later
    // drawing.
    const juce::Graphics::ScopedSaveState saved(g);
    juce::Path chevron;
    // The points lie in a 60 x 60 design box. A 30 x 30 button area halves them, and the 3.5
    // stroke becomes 1.75, because the transform applies to the whole context.
    chevron.startNewSubPath(19.0f, 20.0f);
    chevron.lineTo(30.0f, 40.0f);
    chevron.lineTo(41.0f, 20.0f);
    const auto transform =
        juce::RectanglePlacement(juce::RectanglePlacement::centred)
            .getTransformToFit({0.0f, 0.0f, 60.0f, 60.0f},
                               juce::Rectangle<int>(buttonX, buttonY, buttonW, buttonH).toFloat());
    g.setColour(juce::Colour(!enabled       ? TavisPalette::disabledText
                             : isButtonDown ? TavisPalette::accentText
                                            : TavisPalette::text));
    g.addTransform(transform);
    g.strokePath(chevron, juce::PathStrokeType(3.5f));
}

juce::Font TavisComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    // The closed box and its list share one font.
    return getPopupMenuFont();
}
