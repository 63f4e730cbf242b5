/*
 * Checks that ClipboardText::read() returns what another X client offers, reports a silent owner
 * as no value, and returns this process's own copy. The tests first let JUCE copy an older text,
 * then a ClipboardOwner takes the clipboard over, so a stale answer would show up as the wrong
 * text.
 */
#include "vj/gui/ClipboardText.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: Xlib's macros would rename what the headers above declare.
#include "ClipboardOwner.h"

namespace vj::test
{
namespace
{
// Puts a changing letter at each 1000th byte: 0 is a, 1000 is b, 26000 is a again. Lost or swapped
// pieces therefore change the text and not just its length.
std::string textOfSize(size_t bytes)
{
    std::string text(bytes, 'x');
    for (size_t i = 0; i < bytes; i += 1000)
        text[i] = (char)('a' + (i / 1000) % 26);
    return text;
}
} // namespace

TEST(ClipboardText, ReadsWhatAnotherProgramHoldsInEveryWayItHandsItOver)
{
    struct Case
    {
        const char* what;
        size_t bytes;
        ClipboardOwner::Answer answer;
    };
    for (const auto& c : {Case{"a short text", 100, ClipboardOwner::Answer::anyText},
                          Case{"20 MB in increments", 20 * 1024 * 1024, ClipboardOwner::Answer::anyText},
                          Case{"STRING only", 5000, ClipboardOwner::Answer::stringOnly}})
    {
        // This process copied an older text: it still owns the primary selection. (JUCE's request
        // leaves when its connection is next used.)
        juce::SystemClipboard::copyTextToClipboard("an older text this process copied");
        // Reading back uses the connection again, so the copy request is out before the other
        // owner claims the clipboard.
        ASSERT_EQ(juce::SystemClipboard::getTextFromClipboard(), "an older text this process copied");
        const auto text = textOfSize(c.bytes);
        ClipboardOwner owner(text, c.answer);
        ASSERT_TRUE(owner.owns()) << c.what;

        const auto read = ClipboardText::read();
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_EQ(read->getNumBytesAsUTF8(), text.size()) << c.what;
        // EXPECT_EQ would print both texts on a mismatch, 20 MB each in the second case.
        EXPECT_TRUE(read->toStdString() == text) << c.what;
    }
}

TEST(ClipboardText, AnOwnerThatNeverAnswersIsACouldNotReadNotTheOlderText)
{
    juce::SystemClipboard::copyTextToClipboard("an older text this process copied");
    ASSERT_EQ(juce::SystemClipboard::getTextFromClipboard(), "an older text this process copied");
    ClipboardOwner owner("never handed over", ClipboardOwner::Answer::never);
    ASSERT_TRUE(owner.owns());
    EXPECT_FALSE(ClipboardText::read().has_value());
}

TEST(ClipboardText, ThisProcesssOwnCopyReadsAsItIs)
{
    for (const auto* text : {"copied here", ""})
    {
        {
            // Takes the clipboard and gives it up within this block, before the copy below.
            ClipboardOwner owner("elsewhere", ClipboardOwner::Answer::anyText);
        }
        juce::SystemClipboard::copyTextToClipboard(text);
        EXPECT_EQ(ClipboardText::read(), juce::String(text));
    }
}
} // namespace vj::test
