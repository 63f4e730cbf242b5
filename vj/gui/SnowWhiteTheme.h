#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A vertical gradient from a light to a slightly darker grey over y .. y + height (the other
    way round when reversed): the gloss of raised elements. */
juce::ColourGradient makeGlossGradient(float y, float height, bool reversed, float alpha);
/** A vertical gradient from black to white over y .. y + height: the shadow of sunken fields. */
juce::ColourGradient makeInsetShadowGradient(float y, float height, float alpha);

/** The framework's light look-and-feel for everything not drawn from sprites: dialogs, alert
    boxes, text editors, combo boxes, popup menus, scroll bars, toggle and text buttons, call-out
    boxes and document windows. Raised elements have a subtle vertical gloss, fields are white
    and sunken with an inset shadow, text is dark with a white copy one pixel lower (engraved),
    selections, ticks and links are red. Disabled widgets are drawn at alpha 0.4.

    One shared instance per process; dialogs use it as their look-and-feel and read its fonts. */
class SnowWhiteTheme : public juce::LookAndFeel_V2
{
public:
    /** The theme's fonts, by what they are used for. */
    enum FontIndex
    {
        popupMenuFont = 0,
        windowTitleFont = 1,
        textButtonFont = 2,
        dialogHeadingFont = 3,
        dialogTextFont = 4,
        hyperlinkFont = 5,
        dialogTitleFont = 6,
        comboBoxFont = 7,
        dialogButtonFont = 8,
        smallTextFont = 9,
        dialogBodyFont = 10,
        dialogStrongFont = 11,
        alertFont = 12,
        numFonts = 13
    };

    SnowWhiteTheme();

    static SnowWhiteTheme& getSharedInstance();

    const juce::Typeface::Ptr& getRegularTypeface() const noexcept { return regular_; }
    const juce::Typeface::Ptr& getSemiboldTypeface() const noexcept { return semibold_; }
    const juce::Typeface::Ptr& getBoldTypeface() const noexcept { return bold_; }
    /** A font of the table; the popup-menu font for an index outside it. */
    const juce::Font& getFont(int index) const noexcept;
    const juce::Path& getTickPath() const noexcept { return tick_; }

    static void fillBackground(juce::Graphics& g, juce::Rectangle<int> area);
    static void fillSunkenField(juce::Graphics& g, juce::Rectangle<float> area, float alpha);
    static void drawGlossButton(juce::Graphics& g, juce::Rectangle<int> area, bool enabled, bool down,
                                bool highlighted);

    // Scroll bars
    void drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                             bool isVertical, bool mouseOver, bool down) override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isVertical, int thumbStart, int thumbSize, bool mouseOver,
                       bool mouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar& bar) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar& bar) override;

    // Buttons
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool highlighted, bool down) override;

    // Text editors
    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // Alert windows
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& layout) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // Popup menus
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    // Combo boxes
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;

    // Windows and call-out boxes
    void fillResizableWindowBackground(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                       juce::ResizableWindow& window) override;
    void drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow& window, int titleBarX, int titleBarY,
                                       int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                       juce::Button* maximiseButton, juce::Button* closeButton,
                                       bool positionTitleBarButtonsOnLeft) override;
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;

private:
    juce::Typeface::Ptr regular_, semibold_, bold_;
    juce::Font fonts_[numFonts];
    juce::Path tick_;
};

} // namespace vj
