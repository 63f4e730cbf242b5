/*
 * Declares the hooks through which JUCE windows get their flat frame, title bar and buttons, with
 * the font and button style those hooks share.
 */
#pragma once

#include "Tavis/TavisButtonLookAndFeel.h"

/** Document windows of the family: a flat border, a flat title bar with the name centred in the part
    the buttons leave, and a close button only. */
class TavisDocumentWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    TavisDocumentWindowLookAndFeel();

    /* Windows keep only a pointer to their look-and-feel, so this instance lives in a static and
       is not owned by them. */
    static TavisDocumentWindowLookAndFeel& getSharedInstance();

    void fillResizableWindowBackground(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                       juce::ResizableWindow& window) override;
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    /* The title space, icon and left-text hints are ignored; the free width is worked out from the
       buttons' actual bounds. */
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    /* The caller takes ownership of the button, or gets null for types other than close. */
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow& window, int titleBarX, int titleBarY,
                                       int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                       juce::Button* maximiseButton, juce::Button* closeButton,
                                       bool positionTitleBarButtonsOnLeft) override;

private:
    /* Pixels left free around the title fill and the buttons, and between neighbouring buttons. */
    const int margin = 2;
    juce::Font titleFont;
    TavisButtonLookAndFeel closeButtonLookAndFeel;
};
