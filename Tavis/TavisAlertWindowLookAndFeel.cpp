/*
 * Gives JUCE alert windows the family's colours and fonts. The constructor fills in the colours,
 * createAlertWindow ties a new window to this object, and the window then calls back for its fonts
 * and its background. The button drawing is inherited from the base class.
 */
#include "Tavis/TavisAlertWindowLookAndFeel.h"

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"

TavisAlertWindowLookAndFeel::TavisAlertWindowLookAndFeel()
    : titleFont(TavisFonts::getFont("Myriad Pro Semibold", 20.0f)),
      messageFont(TavisFonts::getFont("Myriad Pro Regular", 18.0f))
{
    const juce::Colour transparent(0x00000000);
    setColour(juce::AlertWindow::backgroundColourId, juce::Colour(TavisPalette::background));
    // Zero alpha makes the outline invisible, though drawAlertBox still draws it.
    setColour(juce::AlertWindow::outlineColourId, transparent);
    setColour(juce::AlertWindow::textColourId, juce::Colour(TavisPalette::text));
    setColour(juce::TextEditor::textColourId, juce::Colour(TavisPalette::text));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(TavisPalette::controlFill));
    setColour(juce::TextEditor::highlightColourId, juce::Colour(TavisPalette::accent));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(TavisPalette::accentText));
    setColour(juce::CaretComponent::caretColourId, juce::Colour(TavisPalette::text));
}

TavisAlertWindowLookAndFeel& TavisAlertWindowLookAndFeel::getSharedInstance()
{
    // Built on the first call and kept until the program ends, so windows may hold a pointer to
    // it.
    static TavisAlertWindowLookAndFeel instance;
    return instance;
}

juce::AlertWindow*
TavisAlertWindowLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                               const juce::String& button1, const juce::String& button2,
                                               const juce::String& button3, juce::MessageBoxIconType iconType,
                                               int numButtons, juce::Component* associatedComponent)
{
    // The base class builds the window with its buttons; the caller owns the result.
    auto* window = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3,
                                                           iconType, numButtons, associatedComponent);
    // Set on the window itself, so that it keeps this look even where another look-and-feel is the
    // default. The window does not own it, so this object must outlive the window.
    window->setLookAndFeel(this);
    return window;
}

void TavisAlertWindowLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window,
                                               const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    // Colours are looked up through the window, so a colour set on one window wins over those of
    // the constructor. The fill comes first because it covers the whole window, text area
    // included.
    g.fillAll(window.findColour(juce::AlertWindow::backgroundColourId));
    g.setColour(window.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, textArea.toFloat());
    g.setColour(window.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, window.getWidth(), window.getHeight());
}

juce::Font TavisAlertWindowLookAndFeel::getAlertWindowTitleFont()
{
    return titleFont;
}

juce::Font TavisAlertWindowLookAndFeel::getAlertWindowMessageFont()
{
    return messageFont;
}

juce::Font TavisAlertWindowLookAndFeel::getAlertWindowFont()
{
    return messageFont;
}
