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
/** What a poppler tool prints for the typeset manual (the test environment installs them). */
juce::String popplerOutput(const juce::String& tool, const juce::StringArray& options)
{
    juce::StringArray command(tool);
    command.addArray(options);
    command.add(VANTOR_USER_MANUAL);
    command.add("-");
    juce::ChildProcess process;
    if (!process.start(command))
    {
        ADD_FAILURE() << tool << " did not start: poppler-utils is missing (tools/install-deps.sh)";
        return {};
    }
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE(process.waitForProcessToFinish(30000));
    EXPECT_EQ(process.getExitCode(), 0u) << tool;
    return output;
}

/** The pixel sizes of the images the PDF holds, from pdfimages' list. */
juce::StringArray imageSizes()
{
    juce::StringArray command{"pdfimages", "-list", VANTOR_USER_MANUAL};
    juce::ChildProcess process;
    if (!process.start(command))
    {
        ADD_FAILURE() << "pdfimages did not start: poppler-utils is missing (tools/install-deps.sh)";
        return {};
    }
    juce::StringArray sizes;
    for (const auto& line : juce::StringArray::fromLines(process.readAllProcessOutput()))
    {
        auto fields = juce::StringArray::fromTokens(line, " ", "");
        fields.removeEmptyStrings();
        if (fields.size() > 4 && fields[2] == "image")
            sizes.add(fields[3] + "x" + fields[4]);
    }
    return sizes;
}
} // namespace

TEST(ManualFile, HoldsTheEditorsPicturesAndTheStaticCurvesWithTheirCaptions)
{
    // The two pictures of the editor, as the figures tool drew them at 150 %.
    const auto tmac = juce::File(VANTOR_MANUAL_FIGURES).getChildFile("figures.tmac").loadFileAsString();
    ASSERT_TRUE(tmac.contains(".nr editor-aspect")) << tmac;
    const auto sizes = imageSizes();
    ASSERT_EQ(sizes.size(), 2) << sizes.joinIntoString(", ");
    for (const auto& size : sizes)
        EXPECT_TRUE(size.startsWith("1350x")) << size << ": the editor is 900 pixels wide at 150 %";
    EXPECT_NE(sizes[0], sizes[1]) << "the mid/side view is taller";

    const auto text = popplerOutput("pdftotext", {"-layout"});
    for (const auto* caption :
         {"Figure 1. The editor as it opens", "Figure 2. Mid/side mode", "Figure 3. Static curves"})
        EXPECT_TRUE(text.contains(caption)) << caption;

    // The plot: a panel per revision, and a legend that names the settings measured.
    for (const auto* revision : {"Rev. VU", "Rev. XT", "Rev. A"})
        EXPECT_TRUE(text.contains(revision)) << revision;
    int axes = 0;
    for (int at = text.indexOf("Input level (dB RMS)"); at >= 0;
         at = text.indexOf(at + 1, "Input level (dB RMS)"))
        ++axes;
    EXPECT_EQ(axes, 3);
    EXPECT_TRUE(text.contains("(default)")) << "the legend marks the curve at the defaults";

    // The key names as many controls as the picture numbers.
    const int markers = tmac.fromFirstOccurrenceOf(".nr editor-key-entries", false, false).getIntValue();
    ASSERT_GT(markers, 10);
    const auto source = juce::File(VANTOR_USER_MANUAL_SOURCE).loadFileAsString();
    const auto key = source.fromFirstOccurrenceOf(".PICTURE editor.pdf", false, false)
                         .fromFirstOccurrenceOf(".TS", false, false)
                         .upToFirstOccurrenceOf(".TE", false, false);
    juce::Array<int> numbers;
    for (const auto& row : juce::StringArray::fromLines(key))
        for (const auto& cell : juce::StringArray::fromTokens(row, "|", ""))
            if (cell.containsOnly("0123456789") && cell.isNotEmpty())
                numbers.add(cell.getIntValue());
    numbers.sort();
    ASSERT_EQ(numbers.size(), markers);
    for (int i = 0; i < markers; ++i)
        EXPECT_EQ(numbers[i], i + 1);
}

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
