#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Pop-up menus of the family: flat rows on black, the accent colour under the highlighted row, a dot
    for ticked items. */
class TavisPopupMenuLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TavisPopupMenuLookAndFeel();

    static TavisPopupMenuLookAndFeel& getSharedInstance();

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

private:
    juce::Font menuFont;
};
