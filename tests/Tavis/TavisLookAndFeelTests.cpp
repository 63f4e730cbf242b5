/*
 * Draws widgets through the look-and-feel classes into off-screen images and compares exact pixel
 * colours and their bounds with the palette. Most drawing tests call a drawing method directly
 * through render and then search the image with areaOf or contains. The alert window tests take
 * snapshots of whole windows instead. Sizes, button positions and the buttons a window title bar
 * gets are checked on returned values, without drawing.
 */
#include "Tavis/TavisAlertWindowLookAndFeel.h"
#include "Tavis/TavisButtonLookAndFeel.h"
#include "Tavis/TavisCheckBoxLookAndFeel.h"
#include "Tavis/TavisComboBoxLookAndFeel.h"
#include "Tavis/TavisDocumentWindowLookAndFeel.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisPopupMenuLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{

// The image starts fully transparent, so a pixel the drawing leaves alone reads back with alpha 0.
// The popup menu test relies on this to tell an unpainted spot from a painted one.
juce::Image render(int w, int h, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

/** Bounds of the pixels that have exactly this colour. */
juce::Rectangle<int> areaOf(const juce::Image& image, juce::uint32 argb)
{
    // Grows into one bounding box, so pixels of other colours may lie inside it. Hits at (2, 3)
    // and (5, 4) give x 2, y 3, width 4, height 2. Smoothed edge pixels are blends and do not
    // match; with no match the result stays empty.
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getARGB() == argb)
                area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
    return area;
}

bool contains(const juce::Image& image, juce::uint32 argb)
{
    return !areaOf(image, argb).isEmpty();
}

TEST(TavisCheckBoxLookAndFeel, BoxSideFollowsTheFontUpToTheButtonHeightAndIsCentred)
{
    struct Case
    {
        int height, expectedSide;
    };
    // The side is the smaller of 19 and the button height. At height 30 the box therefore starts
    // at y = (30 - 19) / 2 = 5 in whole pixels, while at heights 12 and 19 it fills the height and
    // starts at 0.
    for (const auto& c : {Case{12, 12}, Case{30, 19}, Case{19, 19}})
    {
        juce::ToggleButton button("check");
        button.setButtonText({});
        button.setLookAndFeel(&TavisCheckBoxLookAndFeel::getSharedInstance());
        button.setBounds(0, 0, 200, c.height);
        const auto image = render(
            200, c.height,
            [&](juce::Graphics& g)
            { TavisCheckBoxLookAndFeel::getSharedInstance().drawToggleButton(g, button, false, false); });
        const auto box = areaOf(image, TavisPalette::controlFill);
        EXPECT_EQ(box,
                  juce::Rectangle<int>(0, (c.height - c.expectedSide) / 2, c.expectedSide, c.expectedSide))
            << "height " << c.height;
    }
}

TEST(TavisCheckBoxLookAndFeel, TickIsDrawnInsideTheBoxWithATwoPixelMarginOnlyWhenTicked)
{
    juce::ToggleButton button("check");
    button.setButtonText({});
    button.setLookAndFeel(&TavisCheckBoxLookAndFeel::getSharedInstance());
    button.setBounds(0, 0, 200, 30);
    auto draw = [&]
    {
        return render(
            200, 30,
            [&](juce::Graphics& g)
            { TavisCheckBoxLookAndFeel::getSharedInstance().drawToggleButton(g, button, false, false); });
    };
    // No label text: only the box and the tick remain.
    const auto unticked = draw();
    // Establishes that nothing but the tick uses the text colour here, so the area measured after
    // ticking belongs to the tick alone.
    EXPECT_FALSE(contains(unticked, TavisPalette::text));

    button.setToggleState(true, juce::dontSendNotification);
    const auto ticked = draw();
    const auto tick = areaOf(ticked, TavisPalette::text);
    ASSERT_FALSE(tick.isEmpty());
    // The box of a 30 pixel high button, as in the height cases above. Taking 2 off each side
    // leaves (2, 7, 15, 15), which the tick must not leave.
    const juce::Rectangle<int> box(0, 5, 19, 19);
    EXPECT_TRUE(box.reduced(2).contains(tick)) << tick.toString();
    button.setLookAndFeel(nullptr);
}

TEST(TavisPopupMenuLookAndFeel, IdealRowSizes)
{
    auto& laf = TavisPopupMenuLookAndFeel::getSharedInstance();
    int w = 0, h = 0;
    // A separator row: with no standard height given it falls back to 10, otherwise it takes the
    // height passed in.
    laf.getIdealPopupMenuItemSize({}, true, 0, w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 10);
    laf.getIdealPopupMenuItemSize({}, true, 22, w, h);
    EXPECT_EQ(h, 22);
    laf.getIdealPopupMenuItemSize("Preferences", false, 0, w, h);
    EXPECT_EQ(h, 24);
    // The expected width is measured with the look-and-feel's own font, so the check holds
    // whichever font the machine supplies; only the added 11 and 30 are fixed.
    EXPECT_EQ(w, laf.getPopupMenuFont().getStringWidth("Preferences") + 11 + 30);
    laf.getIdealPopupMenuItemSize("Preferences", false, 40, w, h);
    EXPECT_EQ(h, 40);
}

TEST(TavisPopupMenuLookAndFeel, HighlightedRowsGetTheAccentFillAndTickedRowsADot)
{
    auto& laf = TavisPopupMenuLookAndFeel::getSharedInstance();
    const juce::Rectangle<int> row(0, 0, 200, 24);

    // The row is inactive but highlighted and still gets the accent fill. The text drawn over it
    // does not disturb the check, because areaOf returns outer bounds: (1, 1, 198, 22).
    const auto disabledHighlighted = render(
        200, 24,
        [&](juce::Graphics& g)
        { laf.drawPopupMenuItem(g, row, false, false, true, false, false, "Item", {}, nullptr, nullptr); });
    EXPECT_EQ(areaOf(disabledHighlighted, TavisPalette::accent), row.reduced(1));

    const auto ticked =
        render(200, 24,
               [&](juce::Graphics& g)
               { laf.drawPopupMenuItem(g, row, false, true, false, true, false, {}, {}, nullptr, nullptr); });
    // The icon column is 28 wide (22 x 5 / 4 of the reduced row), its centre carries the dot.
    EXPECT_EQ(ticked.getPixelAt(15, 12).getARGB(), TavisPalette::text);
    // Above the dot the icon column is still transparent, so the mark is a dot and not a filled
    // column, and a row without highlight paints no background.
    EXPECT_EQ(ticked.getPixelAt(15, 4).getAlpha(), 0);
}

TEST(TavisComboBoxLookAndFeel, FillAndChevronFollowTheState)
{
    struct Case
    {
        bool enabled, down;
        juce::uint32 fill, chevron;
    };
    // The last case is disabled and pressed at once: the disabled colours win over the pressed
    // ones.
    const Case cases[] = {{true, false, TavisPalette::controlFill, TavisPalette::text},
                          {true, true, TavisPalette::accent, TavisPalette::accentText},
                          {false, true, TavisPalette::disabledFill, TavisPalette::disabledText}};
    for (const auto& c : cases)
    {
        juce::ComboBox box("combo");
        box.setBounds(0, 0, 100, 26);
        box.setEnabled(c.enabled);
        const auto image = render(100, 26,
                                  [&](juce::Graphics& g) {
                                      // The arrow button is told to occupy x 74 to 100, the last
                                      // 26 pixels. The fill is sampled at (5, 5), well outside it,
                                      // and the chevron must not start left of 74.
                                      TavisComboBoxLookAndFeel::getSharedInstance().drawComboBox(
                                          g, 100, 26, c.down, 74, 0, 26, 26, box);
                                  });
        EXPECT_EQ(image.getPixelAt(5, 5).getARGB(), c.fill);
        EXPECT_TRUE(contains(image, c.chevron));
        EXPECT_TRUE(areaOf(image, c.chevron).getX() >= 74);
    }
}

TEST(TavisButtonLookAndFeel, ToggleButtonsShowTheAccentWhileOnAndIconsNeedADesignBox)
{
    TavisButtonLookAndFeel laf;
    juce::TextButton button("b", {});
    button.setLookAndFeel(&laf);
    button.setBounds(0, 0, 40, 40);
    button.setClickingTogglesState(true);
    button.setToggleState(true, juce::dontSendNotification);
    auto draw = [&](bool down)
    {
        // Red goes in as the background colour argument, while the checks expect palette colours,
        // so a face painted with the argument would fail.
        return render(40, 40,
                      [&](juce::Graphics& g)
                      { laf.drawButtonBackground(g, button, juce::Colours::red, false, down); });
    };
    EXPECT_EQ(draw(false).getPixelAt(1, 1).getARGB(), TavisPalette::accent);

    button.setToggleState(false, juce::dontSendNotification);
    juce::Path line;
    // A segment of zero thickness encloses no area, so what becomes visible comes from the 4 pixel
    // stroke handed to setIcon.
    line.addLineSegment({0.0f, 20.0f, 40.0f, 20.0f}, 0.0f);
    // This design box has zero width, so no scale from it to the button can be worked out. The
    // button must still paint its whole 40 x 40 face.
    laf.setIcon(line, juce::PathStrokeType(4.0f), {0.0f, 0.0f, 0.0f, 40.0f},
                juce::RectanglePlacement::centred);
    EXPECT_EQ(areaOf(draw(false), TavisPalette::controlFill), juce::Rectangle<int>(0, 0, 40, 40));

    laf.setIcon(line, juce::PathStrokeType(4.0f), {0.0f, 0.0f, 40.0f, 40.0f},
                juce::RectanglePlacement::centred);
    EXPECT_TRUE(contains(draw(false), TavisPalette::text));
    EXPECT_TRUE(contains(draw(true), TavisPalette::text)); // pressed but toggling: still off
    button.setLookAndFeel(nullptr);
}

TEST(TavisDocumentWindowLookAndFeel, OnlyTheCloseButtonIsMade)
{
    auto& laf = TavisDocumentWindowLookAndFeel::getSharedInstance();
    EXPECT_EQ(laf.createDocumentWindowButton(juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ(laf.createDocumentWindowButton(juce::DocumentWindow::maximiseButton), nullptr);
    // The caller owns the button that is returned, hence the unique_ptr.
    std::unique_ptr<juce::Button> close(laf.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), "closeButton");
    EXPECT_TRUE(close->getButtonText().isEmpty());
    close->setLookAndFeel(nullptr);
}

TEST(TavisDocumentWindowLookAndFeel, ButtonsArePlacedFromTheEndOfTheTitleBarWithGaps)
{
    auto& laf = TavisDocumentWindowLookAndFeel::getSharedInstance();
    juce::DocumentWindow window("w", juce::Colours::black, 0, false);
    juce::TextButton close, minimise;
    // Buttons are the bar height less 2 pixels above and below: 30 - 4 = 26. From the right, close
    // starts at 300 - 2 - 26 = 272 and minimise at 272 - 2 - 26 = 244. The missing maximise button
    // takes no space. On the left the starts are 2 and 2 + 26 + 2 = 30.
    laf.positionDocumentWindowButtons(window, 0, 0, 300, 30, &minimise, nullptr, &close, false);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(272, 2, 26, 26));
    EXPECT_EQ(minimise.getBounds(), juce::Rectangle<int>(244, 2, 26, 26));
    laf.positionDocumentWindowButtons(window, 0, 0, 300, 30, &minimise, nullptr, &close, true);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(2, 2, 26, 26));
    EXPECT_EQ(minimise.getBounds(), juce::Rectangle<int>(30, 2, 26, 26));
}

TEST(TavisAlertWindowLookAndFeel, DrawsLightTextOnBlackWithoutIconOrOutline)
{
    // The family's colours, as ARGB.
    const juce::uint32 black = 0xff000000, text = 0xffbcbbb5, fill = 0xff282828;
    auto& laf = TavisAlertWindowLookAndFeel::getSharedInstance();
    std::unique_ptr<juce::AlertWindow> window(
        laf.createAlertWindow("Save error", "The preset could not be saved.", "OK", {}, {},
                              juce::MessageBoxIconType::WarningIcon, 1, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->getLookAndFeel(), &laf);
    EXPECT_FLOAT_EQ(laf.getAlertWindowTitleFont().getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(laf.getAlertWindowMessageFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ(laf.getAlertWindowFont().getHeight(), 18.0f);

    const auto image = window->createComponentSnapshot(window->getLocalBounds());
    const int w = image.getWidth(), h = image.getHeight();
    // Guards the corner and pixel reads below against an empty or tiny snapshot.
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    for (const auto corner : {juce::Point<int>(0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getARGB(), black)
            << "no outline at " << corner.toString();

    // Above the button only text and black: every pixel lies between the two, none has a hue of
    // its own (the library's warning icon is yellow), and the glyphs' cores come close to the text
    // colour (within 12 steps over the three channels).
    juce::Rectangle<int> button;
    // The window was made with a single button, so the one match gives the height at which the
    // text area ends.
    for (auto* child : window->getChildren())
        if (dynamic_cast<juce::TextButton*>(child) != nullptr)
            button = child->getBounds();
    ASSERT_FALSE(button.isEmpty());
    int textPixels = 0;
    for (int y = 0; y < button.getY() - 2; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = image.getPixelAt(x, y);
            // A blend of black and the text colour cannot exceed the text colour in any channel,
            // which gives the three upper limits. Red and blue of that colour differ by 0xbc -
            // 0xb5 = 7, so a difference of 8 leaves one step for rounding.
            ASSERT_LE(p.getRed(), 0xbc) << x << "," << y << " " << p.toString();
            ASSERT_LE(p.getGreen(), 0xbb) << x << "," << y << " " << p.toString();
            ASSERT_LE(p.getBlue(), 0xb5) << x << "," << y << " " << p.toString();
            ASSERT_LE(std::abs(p.getRed() - p.getBlue()), 8) << x << "," << y << " " << p.toString();
            const auto t = juce::Colour(text);
            textPixels += std::abs(p.getRed() - t.getRed()) + std::abs(p.getGreen() - t.getGreen()) +
                                      std::abs(p.getBlue() - t.getBlue()) <=
                                  12
                              ? 1
                              : 0;
        }
    EXPECT_GT(textPixels, 20);

    // The button is a flat family button: its face is the control fill.
    EXPECT_TRUE(contains(image.getClippedImage(button), fill));
}

TEST(TavisAlertWindowLookAndFeel, ItsTextEntryFieldsAreFlatFieldsInTheFamilyColours)
{
    auto& laf = TavisAlertWindowLookAndFeel::getSharedInstance();
    std::unique_ptr<juce::AlertWindow> window(laf.createAlertWindow(
        "Preset name", "Enter a name:", "OK", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));
    // The field is added after the window was created, so the family colours have to reach fields
    // that did not exist at creation.
    window->addTextEditor("name", "Lead");
    auto* editor = window->getTextEditor("name");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findColour(juce::TextEditor::backgroundColourId).getARGB(), 0xff282828u);
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId).getARGB(), 0xffbcbbb5u);
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId).getARGB(), 0xffeb6046u);
    EXPECT_EQ(editor->findColour(juce::TextEditor::highlightedTextColourId).getARGB(), 0xff282828u);

    // Flat while unfocused too: no outline around the fill, whatever colour the window gives it.
    const auto field = window->createComponentSnapshot(editor->getBounds());
    EXPECT_EQ(field.getPixelAt(3, field.getHeight() / 2).getARGB(), 0xff282828u);
    // A precondition for the edge checks: they are about the unfocused look, so the field must not
    // hold the focus.
    ASSERT_FALSE(editor->hasKeyboardFocus(true));
    const int w = field.getWidth(), h = field.getHeight();
    for (const auto edge : {juce::Point<int>(0, h / 2), {w - 1, h / 2}, {w / 2, 0}, {w / 2, h - 1}})
        EXPECT_EQ(field.getPixelAt(edge.x, edge.y).getARGB(), 0xff282828u) << "at " << edge.toString();
}

} // namespace
