/*
 * Checks MIDI assignments in three respects: their text form, how incoming messages match them,
 * and how one is derived from recorded messages. Rows write an assignment as kind, number and
 * mode, where kind 0 is none, 1 a note, 2 a program and 3 a controller. The mode matters for
 * controllers, where 0 reads as "expr", 1 as "foot", 2 as "button127r" and 5 as "button0o". The
 * learning tests expect the same codes that the text and matching tests use.
 */
#include "vj/core/MidiAssignment.h"

#include <gtest/gtest.h>

namespace
{

using vj::MidiAssignment;

// The expected assignment is the target's content after reading, for failed reads as well.
struct TextCase
{
    const char* text;
    bool ok;
    MidiAssignment expected;
};

class MidiAssignmentTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(MidiAssignmentTextTest, ReadsTheTextForm)
{
    // Starts from values no text in the table contains, so a field that was not written still
    // shows 99 or 4. Thus "note;60" gives {1, 60, 4} with the mode untouched, while "none" resets
    // all three fields.
    MidiAssignment a{MidiAssignment::kNote, 99, 4};
    EXPECT_EQ(vj::fromText(GetParam().text, a), GetParam().ok);
    EXPECT_EQ(a, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MidiAssignmentTextTest,
    ::testing::Values(TextCase{"cc;64;foot", true, {3, 64, 1}}, TextCase{"cc;11;button0o", true, {3, 11, 5}},
                      // an unknown mode leaves kind and number written
                      TextCase{"cc;64;pedal", false, {3, 64, 4}}, TextCase{"note;60", true, {1, 60, 4}},
                      TextCase{"program;3", true, {2, 3, 4}}, TextCase{"none", true, {0, 0, 0}},
                      TextCase{"nrpn;3", false, {1, 99, 4}}, TextCase{"", false, {1, 99, 4}}));

TEST(MidiAssignmentText, WritesTheTextFormAndReadsItBack)
{
    // Notes and programs use mode 0 here because their text carries no mode: reading leaves the
    // default of the fresh assignment, which has to match.
    const std::pair<MidiAssignment, const char*> cases[] = {{{1, 60, 0}, "note;60"},
                                                            {{0, 0, 0}, "none"},
                                                            {{2, 7, 0}, "program;7"},
                                                            {{3, 11, 0}, "cc;11;expr"},
                                                            {{3, 1, 2}, "cc;1;button127r"}};
    for (const auto& [assignment, text] : cases)
    {
        EXPECT_EQ(vj::toText(assignment), text);
        MidiAssignment back;
        EXPECT_TRUE(vj::fromText(text, back));
        EXPECT_EQ(back, assignment);
    }
}

TEST(MidiAssignmentText, IntegersAndParameterReferencesUseTheSameTokens)
{
    int number = -1;
    // Reading stops at the first character that is not a digit, so 42 remains. A text without a
    // leading number still succeeds and gives 0, as the next case shows.
    EXPECT_TRUE(vj::fromText("42abc", number));
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(vj::fromText("x", number));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(vj::toText(-7), "-7");

    vj::ParameterRef ref;
    EXPECT_EQ(vj::toText(vj::ParameterRef(3, "threshold")), "3;threshold");
    EXPECT_TRUE(vj::fromText("3;threshold", ref));
    EXPECT_EQ(ref, vj::ParameterRef(3, "threshold"));
    // A single token has no name to read, so the call fails and the reference keeps both of its
    // old parts.
    EXPECT_FALSE(vj::fromText("threshold", ref));
    EXPECT_EQ(ref, vj::ParameterRef(3, "threshold"));
}

TEST(MidiAssignmentMatch, ExpressionMapsTheControllerRange)
{
    const MidiAssignment a{3, 7, MidiAssignment::kExpression};
    // Compared exactly, so the expected middle value is written as the same float division, 64 /
    // 127, about 0.504.
    const std::pair<int, float> cases[] = {{0, 0.0f}, {127, 1.0f}, {64, 64.0f / 127.0f}};
    for (const auto& [c, expected] : cases)
    {
        MidiAssignment::Event e;
        ASSERT_TRUE(vj::match(a, juce::MidiMessage::controllerEvent(1, 7, c), &e, 0.0f, 1.0f));
        EXPECT_EQ(e.value, expected) << c; // exact: the ends are not computed
        EXPECT_EQ(e.controllerValue, c);
    }
    EXPECT_FALSE(vj::match(a, juce::MidiMessage::controllerEvent(1, 8, 5), nullptr, 0.0f, 1.0f));
}

TEST(MidiAssignmentMatch, ButtonModesReportTriggerAndRelease)
{
    struct Case
    {
        int mode;
        int c;
        bool trigger;
        bool release;
    };
    // Mode 2 triggers at 127 and releases at 0, and mode 3 does the reverse. Modes 4 and 5 trigger
    // at 127 and 0 and report no release. The message matches in every row, even when neither flag
    // is set, as for mode 4 with value 0.
    const Case cases[] = {{2, 127, true, false}, {2, 0, false, true},   {3, 0, true, false},
                          {3, 127, false, true}, {4, 127, true, false}, {4, 0, false, false},
                          {5, 0, true, false},   {5, 9, false, false},  {1, 9, true, false}};
    for (const auto& c : cases)
    {
        MidiAssignment::Event e;
        ASSERT_TRUE(vj::match({3, 1, c.mode}, juce::MidiMessage::controllerEvent(1, 1, c.c), &e, 0.0f, 1.0f));
        EXPECT_EQ(e.trigger, c.trigger) << c.mode << " " << c.c;
        EXPECT_EQ(e.release, c.release) << c.mode << " " << c.c;
    }
}

TEST(MidiAssignmentMatch, NotesAndProgramChanges)
{
    MidiAssignment::Event e;
    EXPECT_TRUE(vj::match({1, 60, 0}, juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), &e, 0, 1));
    EXPECT_TRUE(e.trigger);
    EXPECT_FALSE(e.release);
    // MIDI treats a note-on with velocity 0 as a note-off. The event is reused from the call
    // above, so this also shows that the old trigger flag is cleared.
    EXPECT_TRUE(vj::match({1, 60, 0}, juce::MidiMessage::noteOn(1, 60, (juce::uint8)0), &e, 0, 1));
    EXPECT_FALSE(e.trigger);
    EXPECT_TRUE(e.release);
    EXPECT_FALSE(vj::match({1, 61, 0}, juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), &e, 0, 1));
    EXPECT_TRUE(vj::match({2, 5, 0}, juce::MidiMessage::programChange(1, 5), &e, 0, 1));
    EXPECT_TRUE(e.trigger);
    EXPECT_FALSE(vj::match({0, 0, 0}, juce::MidiMessage::programChange(1, 5), &e, 0, 1));
}

struct LearnCase
{
    std::vector<int> values;
    int mode;
};

class MidiLearnModeTest : public ::testing::TestWithParam<LearnCase>
{
};

TEST_P(MidiLearnModeTest, DerivesTheControllerMode)
{
    juce::Array<juce::MidiMessage> recorded;
    for (int v : GetParam().values)
        recorded.add(juce::MidiMessage::controllerEvent(1, 1, v));
    // Comes last and has another number: the first controller decides the assignment, and this
    // value of 99 must not influence the mode.
    recorded.add(juce::MidiMessage::controllerEvent(1, 2, 99)); // another controller does not count
    const auto a = vj::MidiLearnRecorder::deriveAssignment(recorded);
    EXPECT_EQ(a.kind, MidiAssignment::kController);
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.mode, GetParam().mode);
}

// The order of the values matters as well as their set. 127, 0 played once gives mode 1, played
// twice gives 2, and 0, 127 played twice gives 3. Values at one end only give 4 for 127 and 5 for
// 0. 0, 5, 9 gives 0, yet 5, 9, 9, 5, which returns to where it began, gives 4.
INSTANTIATE_TEST_SUITE_P(Values, MidiLearnModeTest,
                         ::testing::Values(LearnCase{{0, 5, 9}, 0}, LearnCase{{127, 0, 127, 0}, 2},
                                           LearnCase{{0, 127, 0, 127}, 3}, LearnCase{{127}, 4},
                                           LearnCase{{0, 0}, 5}, LearnCase{{127, 0}, 1},
                                           LearnCase{{5, 9, 9, 5}, 4}));

TEST(MidiLearn, SkipsNoteOffsAndLearnsTheFirstUsableMessage)
{
    juce::Array<juce::MidiMessage> recorded;
    recorded.add(juce::MidiMessage::noteOff(1, 60));
    // Velocity 0 makes this a note-off too, so the program change is the first usable message and
    // the note 62 after it is ignored.
    recorded.add(juce::MidiMessage::noteOn(1, 61, (juce::uint8)0));
    recorded.add(juce::MidiMessage::programChange(1, 12));
    recorded.add(juce::MidiMessage::noteOn(1, 62, (juce::uint8)90));
    const auto a = vj::MidiLearnRecorder::deriveAssignment(recorded);
    EXPECT_EQ(a, (MidiAssignment{2, 12, 0}));

    EXPECT_EQ(vj::MidiLearnRecorder::deriveAssignment({}).kind, MidiAssignment::kNone);
}

} // namespace
