/*
 * Paints pop-up menu rows and tells JUCE how large each should be. Drawing cuts one rectangle
 * piece by piece: the icon column from the left, then the submenu arrow and a small gap from the
 * right, leaving the rest to the text and shortcut. The order of those cuts therefore fixes the
 * layout. Sizing uses the same font and the same five-to-four icon column ratio, so the two
 * methods have to change together.
 */
#include "Tavis/TavisPopupMenuLookAndFeel.h"

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"

TavisPopupMenuLookAndFeel::TavisPopupMenuLookAndFeel()
    : menuFont(TavisFonts::getFont("Myriad Pro Regular", 18.0f))
{
    // The drawing methods read these back through findColour, so the colours are chosen here only.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(TavisPalette::background));
    setColour(juce::PopupMenu::textColourId, juce::Colour(TavisPalette::text));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(TavisPalette::accent));
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colour(TavisPalette::accentText));
}

TavisPopupMenuLookAndFeel& TavisPopupMenuLookAndFeel::getSharedInstance()
{
    // Created on first use; the font found at that moment, even a fallback, stays for the rest of
    // the process.
    static TavisPopupMenuLookAndFeel instance;
    return instance;
}

void TavisPopupMenuLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void TavisPopupMenuLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isSeparator, bool isActive, bool isHighlighted,
                                                  bool isTicked, bool hasSubMenu, const juce::String& text,
                                                  const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour(findColour(juce::PopupMenu::textColourId));
        // A line one pixel high, 5 pixels in from each side. In a row 10 high it lies at (10 - 1)
        // / 2 = 4.
        g.fillRect(area.getX() + 5, area.getY() + (area.getHeight() - 1) / 2, area.getWidth() - 10, 1);
        return;
    }

    // An item's own text colour wins over the default, but the highlight colour below replaces
    // both.
    auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour(colour);
    // This has to follow setColour, which would reset the opacity. It fades the dot, arrow, text
    // and shortcut of an inactive item, while an icon is drawn with its own opacity of 1.
    if (!isActive)
        g.setOpacity(0.5f);
    g.setFont(menuFont);

    // For a row 24 high, r is 22 high, the column is 22 * 5 / 4 = 27 wide, and the icon area is 21
    // by 16 after the inset.
    auto iconArea = r.removeFromLeft(juce::jmin(r.getWidth(), r.getHeight() * 5 / 4)).reduced(3);
    // An icon takes the dot's place, so a ticked item with an icon shows no dot.
    if (icon != nullptr)
    {
        icon->drawWithin(g, iconArea.toFloat(),
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        const float diameter = 0.6f * (float)juce::jmin(iconArea.getWidth(), iconArea.getHeight());
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(iconArea.toFloat().getCentre()));
    }

    if (hasSubMenu)
    {
        // The arrow is as high as a, 0.6 of a wide, and centred on the row; its size follows the
        // font, not the row height.
        const float a = 0.6f * menuFont.getAscent();
        const auto strip = r.removeFromRight(juce::jmin(r.getWidth(), (int)a));
        const float x = (float)strip.getX();
        const float cy = (float)r.getY() + (float)r.getHeight() / 2.0f;
        juce::Path arrow;
        arrow.addTriangle(x, cy - a / 2.0f, x, cy + a / 2.0f, x + 0.6f * a, cy);
        g.fillPath(arrow);
    }

    r.removeFromRight(juce::jmin(r.getWidth(), 3));
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text's rectangle but is aligned right, in a smaller font: 18 *
        // 0.75 = 13.5 high.
        g.setFont(menuFont.withHeight(menuFont.getHeight() * 0.75f).withHorizontalScale(0.95f));
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font TavisPopupMenuLookAndFeel::getPopupMenuFont()
{
    return menuFont;
}

void TavisPopupMenuLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                          int standardMenuItemHeight, int& idealWidth,
                                                          int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 30;
        // Falls back to 10 when the menu gives no standard height.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 10;
        return;
    }
    // With the 18 high font, 18 * 1.3 = 23.4 rounds up to 24. Text 100 pixels wide then asks for
    // 100 + 11 + 30 = 141.
    idealHeight = juce::jmax(standardMenuItemHeight, (int)std::ceil(menuFont.getHeight() * 1.3f));
    idealWidth = menuFont.getStringWidth(text) + 11 + idealHeight * 5 / 4;
}
