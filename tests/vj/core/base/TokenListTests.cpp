/*
 * Checks a list of texts that is parsed from and joined back to a form separated by semicolons.
 * Empty tokens are kept, so parsing a text and joining it again gives the same text. Positions
 * outside the list are tolerated: reading gives an empty text and removing does nothing.
 */
#include "vj/core/base/TokenList.h"

#include <gtest/gtest.h>

namespace
{

// Reads the list through size() and get(), so a wrong split cannot hide behind a joined text that
// happens to match.
juce::StringArray tokensOf(const vj::TokenList& list)
{
    juce::StringArray tokens;

    for (int i = 0; i < list.size(); ++i)
        tokens.add(list.get(i));

    return tokens;
}

struct ParseCase
{
    const char* text;
    std::vector<const char*> tokens;
};

class TokenListParsing : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(TokenListParsing, SplitsAtEverySeparatorAndJoinsBackToTheSameText)
{
    const auto& c = GetParam();
    const vj::TokenList list(c.text);

    juce::StringArray expected;

    for (auto* token : c.tokens)
        expected.add(token);

    EXPECT_EQ(tokensOf(list), expected);
    EXPECT_EQ(list.toString(), juce::String(c.text));
}

// A text with n separators gives n + 1 tokens, so ";" gives two empty ones. The empty text is the
// exception and gives none.
INSTANTIATE_TEST_SUITE_P(Texts, TokenListParsing,
                         ::testing::Values(ParseCase{"", {}}, ParseCase{"a", {"a"}},
                                           ParseCase{"a;;b", {"a", "", "b"}}, ParseCase{";a", {"", "a"}},
                                           ParseCase{"a;", {"a", ""}}, ParseCase{";", {"", ""}},
                                           ParseCase{"pm_pm;2;3;7", {"pm_pm", "2", "3", "7"}}));

TEST(TokenList, ParseAppendsToTheTokensAlreadyHeld)
{
    vj::TokenList list("a;b");
    list.parse("c");
    // Parsing an empty text adds nothing; an empty token here would show as a trailing semicolon.
    list.parse("");

    EXPECT_EQ(list.toString(), "a;b;c");
}

TEST(TokenList, BuildsAnActionMessageFromTextsAndIntegers)
{
    vj::TokenList list;
    list.add("pm_pm");
    list.add(2);
    list.add(-3);
    // The empty text is a token of its own, which is why the result ends with a semicolon.
    list.add(juce::String());

    EXPECT_EQ(list.toString(), "pm_pm;2;-3;");
}

TEST(TokenList, GetOutsideTheListGivesAnEmptyText)
{
    const vj::TokenList list("a;b");

    EXPECT_EQ(list.get(-1), "");
    EXPECT_EQ(list.get(2), "");
    EXPECT_EQ(list.get(1), "b");
}

TEST(TokenList, AppendAddsTheOtherTokensAndWorksOnItself)
{
    vj::TokenList list("a;b");
    list.append(vj::TokenList("c;;d"));
    EXPECT_EQ(list.toString(), "a;b;c;;d");

    vj::TokenList self("x;y");
    // Here the source grows while it is being read. A loop that ran up to the current size would
    // not end, so only the two tokens present at the start may be copied.
    self.append(self);
    EXPECT_EQ(self.toString(), "x;y;x;y");
}

TEST(TokenList, SubListTakesTheTailFromStart)
{
    const vj::TokenList list("a;b;c");

    // A negative start is treated as 0, and a start at or past the end gives an empty list.
    const std::pair<int, const char*> cases[] = {{-2, "a;b;c"}, {0, "a;b;c"}, {1, "b;c"},
                                                 {2, "c"},      {3, ""},      {99, ""}};

    for (const auto& [start, expected] : cases)
        EXPECT_EQ(list.subList(start).toString(), expected) << "start " << start;

    // Taking a sub-list must leave the source unchanged.
    EXPECT_EQ(list.toString(), "a;b;c");
}

TEST(TokenList, RemoveOutsideTheListChangesNothingAndClearEmpties)
{
    vj::TokenList list("a;b;c");

    // Both positions lie outside the three tokens, one past the end and one negative.
    list.remove(5);
    list.remove(-1);
    EXPECT_EQ(list.toString(), "a;b;c");

    list.remove(1);
    EXPECT_EQ(list.toString(), "a;c");

    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.toString(), "");
}

} // namespace
