/*
 * Draws flat buttons in two passes: the background fill with an optional icon, then the text. Both
 * passes take their foreground from the same helper, so icon and text change colour together when
 * a button is on, pressed or disabled.
 */
#include "Tavis/TavisButtonLookAndFeel.h"

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"

TavisButtonLookAndFeel::TavisButtonLookAndFeel() : typeface(TavisFonts::getTypeface("Myriad Pro Regular"))
{
    setColour(juce::TextButton::buttonColourId, juce::Colour(TavisPalette::controlFill));
    setColour(juce::TextButton::buttonOnColourId, juce::Colour(TavisPalette::accent));
    setColour(juce::TextButton::textColourOffId, juce::Colour(TavisPalette::text));
    setColour(juce::TextButton::textColourOnId, juce::Colour(TavisPalette::accentText));
}

void TavisButtonLookAndFeel::setIcon(const juce::Path& icon, const juce::PathStrokeType& stroke,
                                     juce::Rectangle<float> designBox, int placement)
{
    iconPath = icon;
    iconStroke = stroke;
    iconDesignBox = designBox;
    iconPlacement = placement;
}

// A toggling button shows its state and ignores the press; any other button counts as on just
// while it is held down.
bool TavisButtonLookAndFeel::isOn_(const juce::Button& button, bool down)
{
    return button.getClickingTogglesState() ? button.getToggleState() : down;
}

juce::Colour TavisButtonLookAndFeel::foregroundFor_(const juce::Button& button, bool down) const
{
    if (!button.isEnabled())
        return juce::Colour(TavisPalette::disabledText);
    // The lookup goes through the button, so a colour set on one button wins; the disabled colours
    // are fixed and skip that lookup.
    return button.findColour(isOn_(button, down) ? juce::TextButton::textColourOnId
                                                 : juce::TextButton::textColourOffId);
}

void TavisButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                  const juce::Colour&, bool, bool down)
{
    if (button.isEnabled())
        g.fillAll(button.findColour(isOn_(button, down) ? juce::TextButton::buttonOnColourId
                                                        : juce::TextButton::buttonColourId));
    else
        g.fillAll(juce::Colour(TavisPalette::disabledFill));

    // Without an icon the button is a plain fill. An empty design box is refused too, as it could
    // not be scaled to the button.
    if (iconPath.isEmpty() || iconDesignBox.getWidth() <= 0.0f || iconDesignBox.getHeight() <= 0.0f)
        return;
    g.setColour(foregroundFor_(button, down));
    // Fits the design box, not the path's own bounds, so the icon keeps the margins it has inside
    // the box.
    const auto transform = juce::RectanglePlacement(iconPlacement)
                               .getTransformToFit(iconDesignBox, button.getLocalBounds().toFloat());
    juce::Path stroked;
    // The transform moves the points before they are stroked, so the line thickness is in button
    // pixels and does not scale with the icon.
    iconStroke.createStrokedPath(stroked, iconPath, transform);
    g.fillPath(stroked);
}

void TavisButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const float height = (float)button.getHeight();
    const float textHeight = height * textHeightRatio;
    juce::Font font(typeface);
    const float ascentRatio = juce::jmax(0.01f, typeface != nullptr ? typeface->getAscent() : 0.8f);
    // A JUCE font height covers ascent and descent, so the wanted ascent is divided by the
    // ascent's share. A button 24 high with ratio 0.5 wants 12; with an ascent of 0.8 the font
    // height is 15. The lower limit of 0.01 prevents a division by zero.
    font.setHeight(textHeight / ascentRatio);
    const float margin = (height - textHeight) / 2.0f;

    g.setColour(foregroundFor_(button, down));
    g.setFont(font);
    auto area = button.getLocalBounds().toFloat();
    // The margin, 6 in that example, is capped at half of each side so that the text area cannot
    // turn inside out.
    area =
        area.reduced(juce::jmin(margin, area.getWidth() / 2.0f), juce::jmin(margin, area.getHeight() / 2.0f));
    g.drawText(button.getButtonText(), area, juce::Justification::centred, true);
}
