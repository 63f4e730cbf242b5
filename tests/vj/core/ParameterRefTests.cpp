/*
 * Covers the ordering of parameter references as map keys and their reading and writing as a
 * handle token followed by a name token.
 */
#include "vj/core/ParameterRef.h"

#include <gtest/gtest.h>

#include <map>

namespace vj
{
TEST(ParameterRef, OrdersByHandleThenByCaseSensitiveName)
{
    std::map<ParameterRef, int> refs;
    refs[{1, "alpha"}] = 3;
    refs[{0, "zeta"}] = 1;
    refs[{1, "Beta"}] = 2;
    // An equal key replaces the value 3 by 4 and adds no entry, so three names remain.
    refs[{1, "alpha"}] = 4;

    std::vector<juce::String> order;
    for (const auto& entry : refs)
        order.push_back(entry.first.toString());
    // Upper case sorts before lower case, which puts "Beta" ahead of "alpha" within handle 1.
    EXPECT_EQ(order, (std::vector<juce::String>{"0;zeta", "1;Beta", "1;alpha"}));
    EXPECT_EQ(refs.at({1, "alpha"}), 4);
    EXPECT_NE(ParameterRef(1, "a"), ParameterRef(1, "A"));
}

TEST(ParameterRef, TokensCarryHandleAndName)
{
    const ParameterRef ref(-3, "out_gain");
    const auto tokens = ref.writeTokens();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens.get(0), "-3");
    EXPECT_EQ(tokens.get(1), "out_gain");

    ParameterRef read;
    EXPECT_TRUE(read.readTokens(TokenList("-3;out_gain;extra")));
    EXPECT_EQ(read, ref);
}

TEST(ParameterRef, ReadingFewerThanTwoTokensFailsAndKeepsTheReference)
{
    ParameterRef ref(5, "keep");
    EXPECT_FALSE(ref.readTokens(TokenList("7")));
    EXPECT_FALSE(ref.readTokens(TokenList()));
    EXPECT_EQ(ref, ParameterRef(5, "keep"));

    // A handle that is not a number does not fail the read; it becomes 0.
    EXPECT_TRUE(ref.readTokens(TokenList("x;name")));
    EXPECT_EQ(ref.effectHandle, 0);
}

} // namespace vj
