#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cctype>
#include <string>

namespace
{
/** The typeset manual's bytes (binary: compressed streams hold any byte). */
std::string readManual()
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(juce::File(VANTOR_USER_MANUAL).loadFileAsData(bytes)) << VANTOR_USER_MANUAL;
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}

/** The decimal number after the first occurrence of key at or after from, or -1. */
long long numberAfter(const std::string& text, const std::string& key, size_t from = 0)
{
    const auto at = text.find(key, from);
    if (at == std::string::npos)
        return -1;
    size_t i = at + key.size();
    while (i < text.size() && std::isspace((unsigned char)text[i]))
        ++i;
    long long value = -1;
    for (; i < text.size() && std::isdigit((unsigned char)text[i]); ++i)
        value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
    return value;
}
} // namespace

TEST(ManualFile, IsACompletePdfOfSeveralPages)
{
    const auto pdf = readManual();
    ASSERT_GT(pdf.size(), 10000u) << "a few typeset pages are larger than this";
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);

    auto end = pdf.find_last_not_of("\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(pdf.substr(end + 1 - 5, 5), "%%EOF");

    // The cross-reference table a reader starts from must be where the trailer says it is: a
    // truncated or spliced file fails here.
    const auto startxref = pdf.rfind("startxref");
    ASSERT_NE(startxref, std::string::npos);
    const auto offset = numberAfter(pdf, "startxref", startxref);
    ASSERT_GT(offset, 0);
    ASSERT_LT((size_t)offset, pdf.size());
    EXPECT_EQ(pdf.compare((size_t)offset, 4, "xref"), 0);

    // The page tree's count: the manual runs to a few pages.
    EXPECT_GE(numberAfter(pdf, "/Count"), 3);
}
