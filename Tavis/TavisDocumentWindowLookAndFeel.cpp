/*
 * Paints a document window's background, border and title bar as flat fills, and creates and
 * places its buttons. JUCE calls the methods as the window is built, laid out and painted.
 * Painting the title bar reads the buttons' bounds back, so it depends on the layout done before
 * by positionDocumentWindowButtons. One shared instance holds the title font and the close
 * button's style.
 */
#include "Tavis/TavisDocumentWindowLookAndFeel.h"

#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"

TavisDocumentWindowLookAndFeel::TavisDocumentWindowLookAndFeel()
    : titleFont(TavisFonts::getFont("Myriad Pro Regular", 20.0f))
{
    // Two diagonals from 8 to 32 in a 40 by 40 box, which leaves 8 units free on each side before
    // the stroke width is added.
    juce::Path cross;
    cross.startNewSubPath(8.0f, 8.0f);
    cross.lineTo(32.0f, 32.0f);
    cross.startNewSubPath(32.0f, 8.0f);
    cross.lineTo(8.0f, 32.0f);
    closeButtonLookAndFeel.setIcon(cross, juce::PathStrokeType(3.5f), {0.0f, 0.0f, 40.0f, 40.0f},
                                   juce::RectanglePlacement::centred);
}

TavisDocumentWindowLookAndFeel& TavisDocumentWindowLookAndFeel::getSharedInstance()
{
    // Built on the first call, so the title font is looked up then and kept for the rest of the
    // process.
    static TavisDocumentWindowLookAndFeel instance;
    return instance;
}

void TavisDocumentWindowLookAndFeel::fillResizableWindowBackground(juce::Graphics& g, int, int,
                                                                   const juce::BorderSize<int>&,
                                                                   juce::ResizableWindow& window)
{
    g.fillAll(window.getBackgroundColour());
}

void TavisDocumentWindowLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h,
                                                               const juce::BorderSize<int>& border,
                                                               juce::ResizableWindow&)
{
    g.setColour(juce::Colour(TavisPalette::controlFill));
    // Top and bottom span the full width and the sides fill only the rows between them. Each strip
    // is limited to the space left: with h = 3 and borders of 2, the top takes 2, the bottom 1 and
    // the sides 0.
    const int top = juce::jmin(h, border.getTop());
    g.fillRect(0, 0, w, top);
    const int bottom = juce::jmin(h - top, border.getBottom());
    g.fillRect(0, h - bottom, w, bottom);
    const int middle = h - top - bottom;
    const int left = juce::jmin(w, border.getLeft());
    g.fillRect(0, top, left, middle);
    const int right = juce::jmin(w - left, border.getRight());
    g.fillRect(w - right, top, right, middle);
}

void TavisDocumentWindowLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window,
                                                                juce::Graphics& g, int w, int h, int, int,
                                                                const juce::Image*, bool)
{
    g.setColour(
        juce::Colour(window.isActiveWindow() ? TavisPalette::controlFill : TavisPalette::disabledFill));

    juce::Rectangle<int> title(0, 0, w, h);
    const int leftBorder = window.getBorderThickness().getLeft();
    for (auto* button : {window.getCloseButton(), window.getMinimiseButton(), window.getMaximiseButton()})
    {
        if (button == nullptr)
            continue;
        // Button bounds count from the window's edge, while this drawing starts inside the left
        // border, so x is shifted before the two are compared.
        const auto b = button->getBounds().translated(-leftBorder, 0);
        // A button whose centre lies left of the remaining title's centre cuts the title from the
        // left, others cut it from the right. With w = 300, a button at 276 to 298 has its centre
        // at 287, beyond 150, so the title becomes 0 to 276.
        if (b.getX() + b.getWidth() / 2 < title.getX() + title.getWidth() / 2)
        {
            // The right edge is read first because setX moves the rectangle without changing its
            // width.
            const int right = title.getRight();
            title.setX(b.getRight());
            title.setWidth(juce::jmax(0, right - b.getRight()));
        }
        else
        {
            // Taking the smaller x keeps the width from going negative when the button starts left
            // of what remains of the title.
            const int x = juce::jmin(title.getX(), b.getX());
            title = {x, title.getY(), b.getX() - x, title.getHeight()};
        }
    }

    g.fillRect(title.getX() + margin, margin, juce::jmax(0, title.getWidth() - 2 * margin),
               juce::jmax(0, h - 2 * margin));
    g.setFont(titleFont);
    g.setColour(juce::Colour(TavisPalette::text));
    g.drawText(window.getName(), juce::Rectangle<int>(title.getX(), 0, title.getWidth(), h),
               juce::Justification::centred, true);
}

juce::Button* TavisDocumentWindowLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // For other button types null is returned, which the drawing and layout loops skip.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;
    auto* button = new juce::TextButton("closeButton", {});
    button->setButtonText({});
    // The button does not own its look-and-feel, so this object has to outlive the buttons it
    // makes.
    button->setLookAndFeel(&closeButtonLookAndFeel);
    return button;
}

void TavisDocumentWindowLookAndFeel::positionDocumentWindowButtons(
    juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
    juce::Button* minimiseButton, juce::Button* maximiseButton, juce::Button* closeButton,
    bool positionTitleBarButtonsOnLeft)
{
    juce::Rectangle<int> area(titleBarX + margin, titleBarY + margin, juce::jmax(0, titleBarW - 2 * margin),
                              juce::jmax(0, titleBarH - 2 * margin));
    // Buttons are placed from the outer edge inwards. On the right, close is outermost, then
    // minimise, then maximise; on the left, maximise comes before minimise.
    juce::Button* order[3] = {closeButton, minimiseButton, maximiseButton};
    if (positionTitleBarButtonsOnLeft)
        std::swap(order[1], order[2]);

    for (auto* button : order)
    {
        if (button == nullptr)
            continue;
        // Buttons are square unless width runs out: a title bar 26 high leaves 22 after the
        // margins, so each button is 22 wide with a gap of 2 after it.
        const int width = juce::jmin(area.getWidth(), area.getHeight());
        button->setBounds(positionTitleBarButtonsOnLeft ? area.removeFromLeft(width)
                                                        : area.removeFromRight(width));
        const int gap = juce::jmin(area.getWidth(), margin);
        if (positionTitleBarButtonsOnLeft)
            area.removeFromLeft(gap);
        else
            area.removeFromRight(gap);
    }
}
