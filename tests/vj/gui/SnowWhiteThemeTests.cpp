/*
 * Checks the Snow White look-and-feel against exact fonts, sizes, colours and pixels. The tests
 * all use the one shared instance that theme() returns, so they read from it and set colours only
 * on their own widgets. Getter results are compared directly. Drawing is checked by painting into
 * an image, either through a draw method and paintInto() or by giving a widget the theme and
 * passing it to render(). Widget sizes and sampled points therefore belong together: changing one
 * means working out the other again.
 */
#include "vj/gui/SnowWhiteTheme.h"

#include "vj/core/base/Palette.h"

#include "vj/gui/box/WidgetTestHelpers.h"

#include <gtest/gtest.h>

using namespace vj::testing;
using vj::SnowWhiteTheme;

namespace
{
SnowWhiteTheme& theme()
{
    return SnowWhiteTheme::getSharedInstance();
}

// The image starts cleared, so a pixel whose alpha is still 0 afterwards was not painted.
juce::Image paintInto(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    paint(g);
    return image;
}

// Adds the channels unweighted, from 0 for black to 3 for white. Alpha is left out, so fading
// alone does not count as darker.
float brightness(juce::Colour c)
{
    return c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue();
}
} // namespace

TEST(SnowWhiteTheme, CarriesItsThreeEmbeddedTypefacesAndItsFontTable)
{
    // The semibold face reports the style Regular, so its name is what tells it from the regular
    // one.
    const struct
    {
        const juce::Typeface::Ptr& typeface;
        const char* name;
        const char* style;
    } typefaces[] = {{theme().getRegularTypeface(), "Myriad Pro Regular", "Regular"},
                     {theme().getSemiboldTypeface(), "Myriad Pro Semibold", "Regular"},
                     {theme().getBoldTypeface(), "Myriad Pro Bold", "Bold"}};
    for (const auto& t : typefaces)
    {
        ASSERT_NE(t.typeface, nullptr) << t.name;
        EXPECT_EQ(t.typeface->getName(), t.name);
        EXPECT_EQ(t.typeface->getStyle(), t.style);
        juce::Path glyph;
        // The method takes a glyph number and is given the code of 'A', 65, so the typeface must
        // accept character codes there.
        EXPECT_TRUE(t.typeface->getOutlineForGlyph('A', glyph));
        EXPECT_FALSE(glyph.isEmpty()) << t.name << " has outlines";
        // The width is measured at a font height of 1. The literal is cut before the e because a
        // hex escape takes in all hex digits that follow, and \x9fe would be too large for a char.
        EXPECT_GT(t.typeface->getStringWidth(juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f"
                                                                    "e")),
                  2.0f);
    }

    // Typefaces are compared by pointer, so a font has to use the theme's own typeface object, not
    // just one of the same name. Index 5 has no row.
    const struct
    {
        int index;
        const juce::Typeface::Ptr* typeface;
        float height;
    } fonts[] = {{0, &theme().getRegularTypeface(), 16.0f},   {1, &theme().getRegularTypeface(), 18.0f},
                 {2, &theme().getSemiboldTypeface(), 16.0f},  {3, &theme().getSemiboldTypeface(), 18.0f},
                 {4, &theme().getRegularTypeface(), 16.0f},   {6, &theme().getSemiboldTypeface(), 18.0f},
                 {7, &theme().getSemiboldTypeface(), 18.0f},  {8, &theme().getSemiboldTypeface(), 18.0f},
                 {9, &theme().getRegularTypeface(), 15.0f},   {10, &theme().getRegularTypeface(), 16.0f},
                 {11, &theme().getSemiboldTypeface(), 16.0f}, {12, &theme().getRegularTypeface(), 18.0f}};
    for (const auto& f : fonts)
    {
        EXPECT_FLOAT_EQ(theme().getFont(f.index).getHeight(), f.height) << f.index;
        EXPECT_EQ(theme().getFont(f.index).getTypefacePtr(), *f.typeface) << f.index;
    }
    EXPECT_TRUE(theme().getFont(SnowWhiteTheme::hyperlinkFont).isUnderlined());
    EXPECT_FLOAT_EQ(theme().getFont(SnowWhiteTheme::hyperlinkFont).getHeight(), 14.7f);

    juce::TextButton button;
    juce::ComboBox box;
    EXPECT_EQ(theme().getTextButtonFont(button, 30).getTypefacePtr(), theme().getSemiboldTypeface());
    EXPECT_FLOAT_EQ(theme().getComboBoxFont(box).getHeight(), 18.0f);
    EXPECT_FLOAT_EQ(theme().getPopupMenuFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ(theme().getAlertWindowMessageFont().getHeight(), 18.0f);
}

TEST(SnowWhiteTheme, HasItsFixedSizesAndColours)
{
    EXPECT_EQ(theme().getDefaultScrollbarWidth(), 22);
    // The button size follows the bar's thickness: 16 wide gives 15 and 12 high gives 11, one less
    // each time. The smallest thumb is 22 although this bar is only 16 wide.
    juce::ScrollBar vertical(true), horizontal(false);
    vertical.setSize(16, 200);
    horizontal.setSize(200, 12);
    EXPECT_EQ(theme().getMinimumScrollbarThumbSize(vertical), 22);
    EXPECT_EQ(theme().getScrollbarButtonSize(vertical), 15);
    EXPECT_EQ(theme().getScrollbarButtonSize(horizontal), 11);

    // The theme's four colours, as ARGB.
    const juce::Colour snow(0xFFF1F0ED), mist(0xFFDEDDDB), ink(0xFF413B33), accent(0xFFC1272D);
    // The cast selects the withAlpha overload that takes 0 to 255; a plain int would match that
    // one and the float one equally well and would not compile.
    const struct
    {
        int id;
        juce::Colour colour;
    } colours[] = {{juce::Label::textColourId, ink},
                   {juce::TextEditor::backgroundColourId, snow.withAlpha((juce::uint8)254)},
                   {juce::TextEditor::textColourId, ink},
                   {juce::CaretComponent::caretColourId, ink},
                   {juce::TextEditor::highlightColourId, accent},
                   {juce::TextEditor::highlightedTextColourId, snow},
                   {juce::HyperlinkButton::textColourId, accent},
                   {juce::ProgressBar::foregroundColourId, accent},
                   {juce::ProgressBar::backgroundColourId, mist},
                   {juce::PopupMenu::textColourId, ink},
                   {juce::PopupMenu::highlightedBackgroundColourId, accent},
                   {juce::PopupMenu::highlightedTextColourId, snow},
                   {juce::AlertWindow::textColourId, ink},
                   {juce::ComboBox::textColourId, ink},
                   {juce::ListBox::backgroundColourId, snow}};
    for (const auto& c : colours)
        EXPECT_EQ(theme().findColour(c.id), c.colour) << juce::String::toHexString(c.id);
}

// The button has no text at first, so the first three states show the bare face. At scale 1 the
// image pixels equal the button's own coordinates.
TEST(SnowWhiteTheme, TextButtonsAreGlossyWhiteWhenHoveredReversedWhenPressedAndFadedWhenDisabled)
{
    juce::TextButton button;
    button.setLookAndFeel(&theme());
    button.setSize(80, 30);
    // Sample the face away from the text: near the left edge, near the top and the bottom.
    auto face = [&](juce::Button::ButtonState state)
    {
        button.setState(state);
        const auto image = render(button, 1.0f);
        return std::pair{image.getPixelAt(4, 4), image.getPixelAt(4, 25)};
    };

    const auto [normalTop, normalBottom] = face(juce::Button::buttonNormal);
    EXPECT_EQ(normalTop.getAlpha(), 255);
    EXPECT_GT(brightness(normalTop), brightness(normalBottom)) << "light at the top";
    const auto [downTop, downBottom] = face(juce::Button::buttonDown);
    EXPECT_LT(brightness(downTop), brightness(downBottom)) << "the gloss reversed";
    const auto [overTop, overBottom] = face(juce::Button::buttonOver);
    EXPECT_EQ(overTop, juce::Colours::white);
    EXPECT_EQ(overBottom, juce::Colours::white);

    button.setButtonText("OK");
    button.setEnabled(false);
    const auto [disabledTop, disabledBottom] = face(juce::Button::buttonNormal);
    // A disabled button is drawn at 0.4 opacity, and 0.4 x 255 = 102.
    EXPECT_NEAR(disabledTop.getAlpha(), 102, 2);
    const auto image = render(button, 1.0f);
    // Searches for the darkest painted pixel on a scale of 0 to 765, starting from the maximum.
    // Pixels with alpha 0 are passed over, since they read as black and would win even if no text
    // were drawn.
    int darkest = 255 * 3;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            if (const auto p = image.getPixelAt(x, y); p.getAlpha() > 0)
                darkest = juce::jmin(darkest, (int)(brightness(p) * 255.0f));
    EXPECT_LT(darkest, (int)(brightness(normalBottom) * 255.0f)) << "the text is drawn";
    button.setLookAndFeel(nullptr);
}

TEST(SnowWhiteTheme, ATickedMenuItemWithoutIconShowsADot)
{
    const juce::Rectangle<int> area(0, 0, 200, 24);
    auto item = [&](bool ticked)
    {
        return paintInto(200, 24,
                         [&](juce::Graphics& g) {
                             // The flags describe an active, unhighlighted item that is neither a
                             // separator nor a submenu. The two null pointers at the end are the
                             // icon and the text colour; without an icon, the tick is what fills
                             // the icon column.
                             theme().drawPopupMenuItem(g, area, false, true, false, ticked, false, "Item", "",
                                                       nullptr, nullptr);
                         });
    };
    // Icon column: 22 x 27.5 -> 27 wide; icon area (4, 4, 21, 16); dot diameter 8 around (14.5, 12).
    const auto ticked = item(true), plain = item(false);
    EXPECT_EQ(ticked.getPixelAt(14, 12).withAlpha(1.0f), vj::Palette::ink);
    EXPECT_EQ(ticked.getPixelAt(14, 12).getAlpha(), 255);
    // The dot spans 10.5 to 18.5 across and 8 to 16 down. The first two points lie just above and
    // just left of it, the other two diagonally below, where the strokes of a tick mark could run.
    for (const auto& p : {juce::Point<int>(14, 7), juce::Point<int>(9, 12), juce::Point<int>(20, 17),
                          juce::Point<int>(8, 17)})
        EXPECT_EQ(ticked.getPixelAt(p.x, p.y).getAlpha(), 0)
            << "a round dot, no tick mark at " << p.toString();
    EXPECT_EQ(plain.getPixelAt(14, 12).getAlpha(), 0);
}

TEST(SnowWhiteTheme, DrawsTitleBarsOfTwoPixelsOrMoreAndPlacesWindowButtonsFromTheEdge)
{
    juce::DocumentWindow window("Preferences", juce::Colours::white, juce::DocumentWindow::closeButton,
                                false);
    const auto thin =
        paintInto(100, 1,
                  [&](juce::Graphics& g)
                  { theme().drawDocumentWindowTitleBar(window, g, 100, 1, 0, 100, nullptr, false); });
    EXPECT_TRUE(isTransparent(thin));
    const auto bar =
        paintInto(100, 26,
                  [&](juce::Graphics& g)
                  { theme().drawDocumentWindowTitleBar(window, g, 100, 26, 0, 100, nullptr, false); });
    EXPECT_EQ(bar.getPixelAt(50, 2).getAlpha(), 255);

    // The caller owns the buttons the theme creates. They get no parent here, so nothing but the
    // unique_ptrs would delete them.
    std::unique_ptr<juce::Button> close(
        theme().createDocumentWindowButton(juce::DocumentWindow::closeButton));
    std::unique_ptr<juce::Button> minimise(
        theme().createDocumentWindowButton(juce::DocumentWindow::minimiseButton));
    std::unique_ptr<juce::Button> maximise(
        theme().createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    ASSERT_TRUE(close && minimise && maximise);
    EXPECT_EQ(close->getName(), "close");
    EXPECT_EQ(minimise->getName(), "minimise");
    EXPECT_EQ(maximise->getName(), "maximise");
    // JUCE's title bar button flags are 1, 2 and 4, so 8 names no button.
    EXPECT_EQ(theme().createDocumentWindowButton(8), nullptr);

    // Null buttons are skipped, which leaves close alone at the right edge: 10 + 300 - 3 - 20 =
    // 287. Its y is 5 + 3 = 8, and a height of 20 leaves the same 3 pixels free below in the bar
    // of 26.
    theme().positionDocumentWindowButtons(window, 10, 5, 300, 26, nullptr, nullptr, close.get(), false);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(10 + 300 - 3 - 20, 8, 20, 20));
    // On the left the row starts at 10 + 3 = 13 and runs close, minimise, maximise in steps of 20.
    theme().positionDocumentWindowButtons(window, 10, 5, 300, 26, minimise.get(), maximise.get(), close.get(),
                                          true);
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(13, 8, 20, 20));
    EXPECT_EQ(minimise->getBounds(), juce::Rectangle<int>(33, 8, 20, 20));
    EXPECT_EQ(maximise->getBounds(), juce::Rectangle<int>(53, 8, 20, 20));
    // On the right the row runs inwards from close at 287, so maximise comes next at 267 and
    // minimise last at 247. The middle place goes to minimise on the left but to maximise here.
    theme().positionDocumentWindowButtons(window, 10, 5, 300, 26, minimise.get(), maximise.get(), close.get(),
                                          false);
    EXPECT_EQ(maximise->getBounds(), juce::Rectangle<int>(267, 8, 20, 20));
    EXPECT_EQ(minimise->getBounds(), juce::Rectangle<int>(247, 8, 20, 20));
}

TEST(SnowWhiteTheme, TickBoxesTickInTheAccentAndFieldsFadeWhenDisabled)
{
    juce::ToggleButton toggle("Confirm");
    toggle.setLookAndFeel(&theme());
    toggle.setSize(200, 24);
    toggle.setToggleState(true, juce::dontSendNotification);
    auto image = render(toggle, 1.0f);
    // Only exact matches count, so blended pixels at the edges of the tick are left out.
    int accentPixels = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            accentPixels += image.getPixelAt(x, y) == vj::Palette::accent ? 1 : 0;
    EXPECT_GT(accentPixels, 20);

    toggle.setToggleState(false, juce::dontSendNotification);
    image = render(toggle, 1.0f);
    EXPECT_EQ(image.getPixelAt(12, 12).getAlpha(), 255) << "the sunken field";
    // The two layers worked out below combine to 0.46, and 0.46 x 255 is about 117.
    toggle.setEnabled(false);
    image = render(toggle, 1.0f);
    // White at 0.4 under the inset shadow, which keeps its own alpha of 0.1: 0.4 + 0.1 x 0.6.
    EXPECT_NEAR(image.getPixelAt(12, 12).getAlpha(), 117, 2);
    toggle.setLookAndFeel(nullptr);
}

TEST(SnowWhiteTheme, TextEditorsAreSunkenUnlessTransparentOrMultiLine)
{
    juce::TextEditor editor;
    editor.setLookAndFeel(&theme());
    editor.setSize(120, 24);
    auto field = render(editor, 1.0f);
    EXPECT_EQ(field.getPixelAt(60, 2).getAlpha(), 255);
    EXPECT_LT(brightness(field.getPixelAt(60, 2)), brightness(field.getPixelAt(60, 20)))
        << "shadow at the top";

    // A multi-line editor gets no inset shadow, so its middle shows the plain snow colour.
    editor.setMultiLine(true);
    auto flat = render(editor, 1.0f);
    EXPECT_EQ(flat.getPixelAt(60, 12), vj::Palette::snow);

    // Set on the editor itself, the colour overrides the theme's for this widget alone and leaves
    // the shared theme as it was.
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    EXPECT_EQ(render(editor, 1.0f).getPixelAt(60, 12).getAlpha(), 0);
    editor.setLookAndFeel(nullptr);
}
