/*
 * Checks that GuardedJsonReader refuses texts that nest too deeply, run too long or hold numbers
 * of too many digits, and otherwise agrees with juce::JSON. A table of named shapes feeds one
 * parameterised test, which parses each text on a small stack and compares the outcome with
 * findHazard for refused texts and with JUCE for the rest. Two further tests fix the exact level
 * count and the reading of surrogate pairs.
 */
#include "SmallStack.h"

#include "vj/core/base/GuardedJsonReader.h"

#include <gtest/gtest.h>

namespace
{

using vj::GuardedJsonReader;

juce::String repeated(const char* text, int count)
{
    return juce::String::repeatedString(text, count);
}

juce::String nested(int levels)
{
    return repeated("[", levels) + repeated("]", levels);
}

struct JsonShape
{
    const char* name;
    juce::String text;
    // True when the reader has to turn the text down itself; false leaves the verdict to JUCE,
    // which may still report an error, as for "<html>".
    bool refused;
};

// GoogleTest finds this overload by argument type and prints the name instead of the whole object,
// whose text can hold tens of thousands of brackets.
void PrintTo(const JsonShape& shape, std::ostream* os)
{
    *os << shape.name;
}

std::vector<JsonShape> jsonShapes()
{
    const auto deep = nested(30000);
    const auto limit = GuardedJsonReader::kMaxNestingDepth;
    const auto closers = repeated("]", 30000);

    // Exactly `limit` objects, each the value of the one before: accepted as it stands, refused
    // once wrapped in one more array.
    juce::String objects;
    for (int i = 0; i < limit; ++i)
        objects << "{\"a\": ";
    objects << "1" << repeated("}", limit);

    // The first rows hide the deep run behind quotes, escapes or stray closers that a plain
    // bracket count would misread. Were the 30000 quoted closers counted, the level would fall
    // from 1 to -29999 and the 30000 openers would bring it back only to 1. Other rows come in
    // pairs around a limit: 19 integer digits are refused and 18 accepted, 10 exponent digits
    // refused and 9 accepted, and the padded arrays are kMaxTextBytes + 1 and kMaxTextBytes long.
    return {
        {"a double quote inside single quotes", "['\"', " + deep + "]", true},
        {"a single quote inside double quotes", "[\"'\", " + deep + "]", true},
        {"a quoted run of closers at the start", "['" + closers + "', " + deep + "]", true},
        {"a run of closers before the text", closers + deep, true},
        {"an escaped double quote", "[\"\\\"\", " + deep + "]", true},
        {"an escaped single quote", "['\\'', " + deep + "]", true},
        {"an escaped backslash before the closing quote", "[\"\\\\\", " + deep + "]", true},
        {"a minus sign before a quote", "[- \" , " + deep + "]", true},
        {"a minus sign at the end", "[-", true},
        {"a minus sign before white space at the end", "[1, - \n", true},
        {"an integer of too many digits", "[1234567890123456789]", true},
        {"an integer before a fraction of too many digits", "[1234567890123456789.5]", true},
        {"an exponent of too many digits", "[1e+1234567890]", true},
        {"one level past the limit", nested(limit + 1), true},
        {"objects one level past the limit", "[" + objects + "]", true},
        {"a text one byte past the length limit",
         "[" + repeated(" ", GuardedJsonReader::kMaxTextBytes - 1) + "]", true},
        {"nesting at the limit", nested(limit), false},
        {"objects at the limit", objects, false},
        {"brackets inside both kinds of string",
         "[\"" + repeated("[{", 500) + "\", '" + repeated("]{", 500) + "']", false},
        {"escapes of every kind", "[\"\\\"\\'\\\\\\/\\b\\f\\n\\r\\t\\u00e9\", '\\'\\\"', -12, - 3, 1.5e-7]",
         false},
        {"an integer of the most digits", "[-123456789012345678, 0.12345678901234567890123]", false},
        {"an exponent of the most digits", "[1e123456789, 1E-000000001]", false},
        {"a text at the length limit", "[" + repeated(" ", GuardedJsonReader::kMaxTextBytes - 2) + "]",
         false},
        {"text that is no JSON", "<html>", false},
    };
}

class GuardedJsonShapes : public ::testing::TestWithParam<JsonShape>
{
};

TEST_P(GuardedJsonShapes, AreRefusedOrReadAsJuceReadsThemWithinABoundedStackAndTime)
{
    const auto& shape = GetParam();
    juce::Result parsed = juce::Result::ok();
    // A marker value, so that a refusal which wrote to the output would show.
    juce::var result("untouched");
    juce::var value;
    ASSERT_TRUE(runOnSmallStack(
        [&]
        {
            parsed = GuardedJsonReader::parse(shape.text, result);
            value = GuardedJsonReader::parseValue(shape.text);
        }));

    if (shape.refused)
    {
        EXPECT_EQ(parsed.getErrorMessage(), GuardedJsonReader::findHazard(shape.text));
        EXPECT_TRUE(parsed.getErrorMessage().startsWith("The JSON text "));
        EXPECT_EQ(result.toString(), "untouched");
        EXPECT_TRUE(value.isVoid());
        return;
    }

    juce::var expected;
    const auto juceResult = juce::JSON::parse(shape.text, expected);
    EXPECT_EQ(parsed.getErrorMessage(), juceResult.getErrorMessage());
    // When JUCE rejects the text, the error message is all that is compared for `result`.
    if (juceResult.wasOk())
    {
        EXPECT_EQ(juce::JSON::toString(result), juce::JSON::toString(expected));
    }
    EXPECT_EQ(juce::JSON::toString(value), juce::JSON::toString(juce::JSON::fromString(shape.text)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GuardedJsonShapes, ::testing::ValuesIn(jsonShapes()),
                         [](const auto& info)
                         {
                             // GoogleTest wants test names unique and free of spaces and
                             // punctuation. Two shape names that differ only in dropped characters
                             // would clash.
                             auto name = juce::String(info.param.name)
                                             .retainCharacters(
                                                 "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
                             return name.replaceCharacter(' ', '_').toStdString();
                         });

TEST(GuardedJsonReader, NestingLimitCountsLevelsAsJuceReadsThem)
{
    // Each text reaches as many levels as its number, with brackets JUCE reads as text around
    // them; a closer JUCE would not accept never lowers the count below the outermost level.
    const std::pair<const char*, int> texts[] = {
        {"[[]]", 2},
        {"['[[', [\"]]\"]]", 2},
        {"[']', [[]]]", 3},
        {"[\"\\\\\", [[]]]", 3},
        {"[\"\\\"[\", [[]]]", 3},
        {"{\"a\": {\"b\": [1, {\"c\": []}]}}", 5},
        {"]]]][[]]", 2},
        {"[-1, - 2, [{}]]", 3},
    };
    for (const auto& [text, depth] : texts)
    {
        // Accepted at its depth and refused one below, which fixes the count. In "]]]][[]]" the
        // four closers leave the level at zero and the openers reach 2; a count that sank to -4
        // would end at -2 and miss the nesting.
        EXPECT_TRUE(GuardedJsonReader::findHazard(text, depth).isEmpty()) << text;
        EXPECT_TRUE(GuardedJsonReader::findHazard(text, depth - 1).isNotEmpty()) << text;
    }
}

} // namespace

namespace
{

TEST(GuardedJsonReader, CharactersBeyondTheBasicPlaneReadBackAsOneCharacterEach)
{
    // U+1F3B8 lies above U+FFFF, so it is escaped as two halves: 0x1F3B8 - 0x10000 = 0xF3B8, whose
    // upper ten bits give D83C and lower ten DFB8. A half without its partner has to read as
    // U+FFFD.
    const auto guitar = juce::String::charToString((juce::juce_wchar)0x1f3b8);
    const auto replacement = juce::String::charToString((juce::juce_wchar)0xfffd);
    const struct
    {
        const char* name;
        juce::String json;
        juce::String text;
    } cases[] = {
        {"as JUCE's writer escapes it", juce::JSON::toString(juce::var("Takes " + guitar)),
         "Takes " + guitar},
        {"in single quotes", "'\\uD83C\\uDFB8'", guitar},
        {"in lower-case hex digits", "\"\\ud83c\\udfb8!\"", guitar + "!"},
        {"a high half alone", "\"a\\uD83Cb\"", "a" + replacement + "b"},
        {"a low half alone", "\"\\uDFB8\"", replacement},
        {"a high half before another escape", "\"\\uD83C\\u0041\"", replacement + "A"},
        {"a high half at the end", "\"\\uD83C\"", replacement},
        {"an escaped backslash before the letters", "\"\\\\uD83C\\\\uDFB8\"", "\\uD83C\\uDFB8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardedJsonReader::parseValue(c.json).toString(), c.text);

        juce::var parsed;
        // The same string is read again as a property value, which covers the second entry point
        // and a position inside an object.
        ASSERT_TRUE(GuardedJsonReader::parse("{\"folder\": " + c.json + "}", parsed).wasOk());
        EXPECT_EQ(parsed["folder"].toString(), c.text);
    }
}

} // namespace
