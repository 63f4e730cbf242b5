#pragma once

#include "Tavis/TavisButtonLookAndFeel.h"

/** Message, question and text-entry windows of the family: text on black without an icon, flat
    buttons. */
class TavisAlertWindowLookAndFeel : public TavisButtonLookAndFeel
{
public:
    TavisAlertWindowLookAndFeel();

    static TavisAlertWindowLookAndFeel& getSharedInstance();

    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& layout) override;
    /** Fields are flat, focused or not: no outline, whatever outline colour the alert window gives
        the field it adds (JUCE gives it the combo-box outline colour). */
    void drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) override {}
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

private:
    juce::Font titleFont;
    juce::Font messageFont;
};
