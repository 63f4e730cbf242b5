/*
 * Checks how text and images are cut into tokens, placed on lines and scrolled. The first tests go
 * from a string to its tokens, then to the line, position and size that each layout call gives
 * them. Expected widths are measured with the same font that the layout uses, so they hold
 * whatever sans serif font the machine has. The scroll component tests then build on such a layout
 * and call the timer and mouse callbacks directly, so the offsets do not depend on real time.
 */
#include "vj/gui/ImageLayoutToken.h"
#include "vj/gui/LayoutScrollComponent.h"
#include "vj/gui/TextLayoutToken.h"

#include <gtest/gtest.h>

namespace
{

// One font serves both the layouts and the measured widths. It is built on the first call, not
// during static initialisation. Its height of 14 is where the expected line heights of 14 and 28
// come from.
const juce::Font& testFont()
{
    static const juce::Font font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
    return font;
}

vj::ScaledImage redSquare(int side)
{
    auto image = vj::ScaledImage::createBlank(side, side, 1);
    image.clear(image.getBounds(), juce::Colours::red);
    return image;
}

// Writes the tokens as one line: "ws:" marks white space and "|" a token that ends its line, so
// "end\n" becomes "end ws:LF|". Spaces inside a token turn into underscores, which leaves a plain
// space to mean only the gap between tokens. The reference cast throws on a token that is not
// text, so use this for layouts without images.
juce::String describe(const vj::TokenLayout& layout)
{
    juce::StringArray parts;
    for (int i = 0; i < layout.getNumTokens(); ++i)
    {
        const auto& token = dynamic_cast<const vj::TextLayoutToken&>(layout.getToken(i));
        auto text = token.text.replace("\r", "CR").replace("\n", "LF").replace("\t", "TAB").replace(" ", "_");
        parts.add((token.isWhitespace ? "ws:" : "") + text + (token.breaksLine ? "|" : ""));
    }
    return parts.joinIntoString(" ");
}

TEST(TokenLayout, CutsTextIntoWordsWhiteSpaceRunsAndLineBreaks)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    // A mixed run of tabs and spaces is one token, but each line break is its own. "\r\n" counts
    // as a single break, while "\n\r" is two, and in "\r\r\n" only the last two characters pair
    // up.
    const Case cases[] = {
        {"Hello  world\r\nBye", "Hello ws:__ world ws:CRLF| Bye"},
        {"a\tb \t c", "a ws:TAB b ws:_TAB_ c"},
        {"end\n", "end ws:LF|"},
        {"\n\r", "ws:LF| ws:CR|"},
        {"\r\r\n", "ws:CR| ws:CRLF|"},
        {"x\n\ny", "x ws:LF| ws:LF| y"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        vj::TokenLayout layout;
        layout.setText(c.text, testFont(), juce::Colours::black, false);
        EXPECT_EQ(describe(layout), c.tokens);
    }
}

TEST(TokenLayout, LineBreakTokensTakeNoWidthAndTextTokensTheFontHeight)
{
    const vj::TextLayoutToken lineBreak("\r\n", testFont(), juce::Colours::black, true, false);
    EXPECT_EQ(lineBreak.width, 0);
    EXPECT_EQ(lineBreak.height, 14);
    const vj::TextLayoutToken word("Hello", testFont(), juce::Colours::black, false, false);
    EXPECT_EQ(word.width, testFont().getStringWidth("Hello"));
    EXPECT_FALSE(word.breaksLine);
}

struct WrappingTest : ::testing::Test
{
    WrappingTest()
    {
        // The tests below address the tokens by index: 0 is "Hello", 1 the two spaces, 2 "world",
        // 3 the line break and 4 "Bye".
        layout.setText("Hello  world\r\nBye", testFont(), juce::Colours::black, false);
        hello = testFont().getStringWidth("Hello");
        spaces = testFont().getStringWidth("  ");
        world = testFont().getStringWidth("world");
        bye = testFont().getStringWidth("Bye");
    }

    vj::TokenLayout layout;
    int hello, spaces, world, bye;
};

TEST_F(WrappingTest, AWideLayoutBreaksOnlyAtTheLineBreak)
{
    layout.layout(1000, juce::Justification::left);
    EXPECT_EQ(layout.getNumLines(), 2);
    EXPECT_EQ(layout.getToken(2).x, hello + spaces);
    EXPECT_EQ(layout.getToken(4).line, 1);
    EXPECT_EQ(layout.getToken(4).x, 0);
    EXPECT_EQ(layout.getToken(4).y, 14);
    EXPECT_EQ(layout.getHeight(), 28);
    EXPECT_EQ(layout.getUsedWidth(), hello + spaces + world);
    EXPECT_EQ(layout.getLayoutWidth(), 1000);
}

TEST_F(WrappingTest, AWordThatPassesTheWidthMovesToTheNextLineAndTheSpacesStay)
{
    layout.layout(hello + spaces + world - 1, juce::Justification::left);
    EXPECT_EQ(layout.getNumLines(), 3);
    EXPECT_EQ(layout.getToken(1).line, 0);
    EXPECT_EQ(layout.getToken(2).line, 1);
    EXPECT_EQ(layout.getToken(2).x, 0);
    EXPECT_EQ(layout.getToken(4).line, 2);
    EXPECT_EQ(layout.getLineWidth(0), hello);
}

TEST_F(WrappingTest, JustificationShiftsEachLineByItsFreeWidth)
{
    struct Case
    {
        juce::Justification justification;
        int firstLineShift, secondLineShift;
    };
    const int width = 1001;
    const int first = hello + spaces + world;
    const Case cases[] = {
        {juce::Justification::left, 0, 0},
        {juce::Justification::centred, (width - first) / 2, (width - bye) / 2},
        {juce::Justification::right, width - first, width - bye},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.justification.getFlags());
        // The same layout is laid out again for each case, so positions must be worked out afresh
        // and not added to the previous shift.
        layout.layout(width, c.justification);
        EXPECT_EQ(layout.getToken(0).x, c.firstLineShift);
        EXPECT_EQ(layout.getToken(4).x, c.secondLineShift);
    }
}

TEST(TokenLayout, AnImageEndsItsLineAndIsCentredUnlessLeftJustified)
{
    vj::TokenLayout layout;
    layout.addImage(redSquare(10));
    layout.addText("after", testFont(), juce::Colours::black, false);
    // The image leaves 101 - 10 = 91 pixels free, and half of that rounds down to 45.
    layout.layout(101, juce::Justification::centred);
    EXPECT_EQ(layout.getNumLines(), 2);
    EXPECT_EQ(layout.getToken(0).x, 45);
    EXPECT_EQ(layout.getToken(1).line, 1);

    layout.layout(101, juce::Justification::left);
    EXPECT_EQ(layout.getToken(0).x, 0);
    EXPECT_EQ(layout.getToken(0).lineHeight, 10);

    // A token without an image takes no width but still ends its line.
    const vj::ImageLayoutToken empty{vj::ScaledImage()};
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.breaksLine);
}

TEST(LayoutScrollComponent, MarginsNarrowTheLayoutAndMoveTheText)
{
    vj::LayoutScrollComponent view("credits", juce::Justification::left);
    view.getLayout().addImage(redSquare(10));
    view.setLeftMargin(10);
    view.setRightMargin(10);
    view.setSize(100, 100);
    EXPECT_EQ(view.getLayout().getLayoutWidth(), 80);

    // Each tick moves the offset by one pixel. At -100, the height of the view, the top of the
    // content has risen from the bottom edge to the top edge.
    for (int i = 0; i < 100; ++i)
        view.timerCallback();
    EXPECT_EQ(view.getOffset(), -100);
    const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    // The 10 pixel square now covers x 10 to 19 and y 0 to 9, so the red samples lie inside its
    // edges and the transparent ones just outside.
    EXPECT_EQ(image.getPixelAt(10, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(9, 5).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(19, 9), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0);
}

TEST(LayoutScrollComponent, TheRollStartsAgainOnceTextAndViewHavePassed)
{
    vj::LayoutScrollComponent view("credits", juce::Justification::left);
    view.getLayout().setText("one\ntwo", testFont(), juce::Colours::white, false);
    view.setSize(100, 50);
    // Two lines of 14 plus the view's 50 give a cycle of 78: the offset reaches -77 after 77 ticks
    // and the next one returns it to 0.
    const int cycle = view.getLayout().getHeight() + 50;
    for (int i = 0; i < cycle - 1; ++i)
        view.timerCallback();
    EXPECT_EQ(view.getOffset(), -(cycle - 1));
    view.timerCallback();
    EXPECT_EQ(view.getOffset(), 0);
}

TEST(LayoutScrollComponent, AutoScrollTicksAtItsIntervalAndDraggingPausesIt)
{
    vj::LayoutScrollComponent view("credits", juce::Justification::left);
    view.setSize(100, 50);
    view.setAutoScroll(true);
    EXPECT_TRUE(view.isScrolling());
    view.setDragToScroll(true);

    juce::Component::SafePointer<juce::Component> alive(&view);
    const auto now = juce::Time::getCurrentTime();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The press position stays at (10, 10) in every event, so a drag to y = -20 is a distance of
    // -30.
    const auto event = [&](float y, juce::ModifierKeys mods)
    {
        return juce::MouseEvent(source, {10.0f, y}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now,
                                {10.0f, 10.0f}, now, 1, false);
    };
    // Pressing stops the timer and releasing starts it again. No message loop runs in between, so
    // no tick can alter the exact offset expected after the drag.
    view.mouseDown(event(10.0f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(view.isScrolling());
    view.mouseDrag(event(-20.0f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(view.getOffset(), -30);
    view.mouseUp(event(-20.0f, {}));
    EXPECT_TRUE(view.isScrolling());
    view.mouseDoubleClick(event(-20.0f, {}));
    EXPECT_EQ(view.getOffset(), 0);

    view.setAutoScroll(false);
    EXPECT_FALSE(view.isScrolling());
}

} // namespace
