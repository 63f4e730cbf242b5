#pragma once

#include "Tavis/TavisPopupMenuLookAndFeel.h"

/** Combo boxes of the family: a flat fill with a chevron; the list is the family's pop-up menu. */
class TavisComboBoxLookAndFeel : public TavisPopupMenuLookAndFeel
{
public:
    TavisComboBoxLookAndFeel();

    static TavisComboBoxLookAndFeel& getSharedInstance();

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
};
