/*
 * Checks the texts made from bus layouts and MIDI messages, and the helpers that clear or
 * duplicate a range of channels in an audio buffer. The text tests compare whole strings, so
 * spacing and commas are part of what they fix. The channel tests share a fixture whose buffer is
 * refilled before each test with a different value in every sample, which makes a copy from the
 * wrong place visible.
 */
#include "vj/core/base/AudioUtilities.h"

#include <gtest/gtest.h>

namespace
{

// The order of each list becomes the bus order, which the text keeps.
juce::AudioProcessor::BusesLayout layoutOf(std::initializer_list<juce::AudioChannelSet> inputs,
                                           std::initializer_list<juce::AudioChannelSet> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.addArray(inputs);
    layout.outputBuses.addArray(outputs);
    return layout;
}

TEST(BusesLayout, DescribesEveryBusAndCountsItsChannels)
{
    const auto stereo = layoutOf({juce::AudioChannelSet::stereo()}, {juce::AudioChannelSet::stereo()});
    // Every bus is followed by a comma, even the last one, so an empty list reads "{ }" with no
    // comma at all.
    EXPECT_EQ(vj::busesLayoutToText(stereo), "IN = { Stereo, }, OUT = { Stereo, }");
    EXPECT_EQ(vj::countBusChannels(stereo, true), 2);

    const auto sidechain = layoutOf({juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()},
                                    {juce::AudioChannelSet::mono()});
    EXPECT_EQ(vj::busesLayoutToText(sidechain), "IN = { Mono, Stereo, }, OUT = { Mono, }");
    // The flag selects the inputs when true: mono plus stereo gives 1 + 2 = 3, while the single
    // mono output gives 1.
    EXPECT_EQ(vj::countBusChannels(sidechain, true), 3);
    EXPECT_EQ(vj::countBusChannels(sidechain, false), 1);

    const auto none = layoutOf({}, {});
    EXPECT_EQ(vj::busesLayoutToText(none), "IN = { }, OUT = { }");
    EXPECT_EQ(vj::countBusChannels(none, false), 0);
}

class ChannelFunctions : public ::testing::Test
{
protected:
    // Channel c holds c + 1 plus 0.01 per sample, so sample 5 of channel 3 is 4.05. No sample
    // starts at zero, and the largest offset, 0.15, keeps the channels' values from overlapping.
    void SetUp() override
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(channel, i, (float)(channel + 1) + (float)i * 0.01f);
    }

    float sampleAt(int channel, int i) const { return buffer.getSample(channel, i); }

    juce::AudioBuffer<float> buffer{4, 16};
};

TEST_F(ChannelFunctions, ClearChannelsZeroesOnlyTheRangeAndClipsItToTheBuffer)
{
    // The end is exclusive: channels 1 and 2 are cleared, while 0 and 3 keep their values.
    vj::clearChannels(buffer, 1, 3);
    EXPECT_FLOAT_EQ(sampleAt(0, 5), 1.05f);
    EXPECT_EQ(buffer.getMagnitude(1, 0, 16), 0.0f);
    EXPECT_EQ(buffer.getMagnitude(2, 0, 16), 0.0f);
    EXPECT_FLOAT_EQ(sampleAt(3, 5), 4.05f);

    // Clipped to channels 0 to 3, so the whole buffer ends up silent.
    vj::clearChannels(buffer, -2, 99);
    EXPECT_EQ(buffer.getMagnitude(0, 16), 0.0f);
}

TEST_F(ChannelFunctions, DuplicateChannelCopiesThePreviousChannelIntoTheRange)
{
    // The source is the channel just before the range, here 1, and both 2 and 3 receive its
    // samples.
    vj::duplicateChannel(buffer, 2, 4);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(sampleAt(2, i), sampleAt(1, i));
        EXPECT_FLOAT_EQ(sampleAt(3, i), sampleAt(1, i));
    }

    EXPECT_FLOAT_EQ(sampleAt(0, 3), 1.03f);
}

TEST_F(ChannelFunctions, DuplicateChannelIgnoresEmptyOrInvalidRanges)
{
    juce::AudioBuffer<float> before;
    before.makeCopyOf(buffer);

    // In turn: no channel before the first one to copy from, an empty range, a reversed range, and
    // a range wholly past the last channel. None of them may change a sample.
    const std::pair<int, int> ranges[] = {{0, 2}, {3, 3}, {4, 2}, {9, 12}};

    for (const auto& [first, end] : ranges)
        vj::duplicateChannel(buffer, first, end);

    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(sampleAt(channel, i), before.getSample(channel, i));

    vj::duplicateChannel(buffer, 3, 99); // clipped to the last channel
    EXPECT_FLOAT_EQ(sampleAt(3, 7), sampleAt(2, 7));
}

TEST_F(ChannelFunctions, DuplicateChannelMarksAClearedBufferAsNotClear)
{
    // clear() also sets a flag that lets JUCE treat the buffer as silent without looking at its
    // samples. Code that writes samples has to reset it, or later calls could ignore the new data.
    // The source channel is silent here, so the flag is the only thing that changes.
    buffer.clear();
    ASSERT_TRUE(buffer.hasBeenCleared());

    vj::duplicateChannel(buffer, 1, 2);
    EXPECT_FALSE(buffer.hasBeenCleared());
    EXPECT_EQ(buffer.getMagnitude(0, 16), 0.0f);
}

// Takes the message by value so that a temporary from a factory call can be stamped inside the
// table.
juce::MidiMessage withTime(juce::MidiMessage m, double time)
{
    m.setTimeStamp(time);
    return m;
}

TEST(MidiMessageText, DescribesEachKindOfMessage)
{
    // Only the payload: createSysExMessage adds the start and end bytes, and the expected text
    // leaves them out.
    const uint8_t sysex[] = {0x7e, 0x01, 0xab};
    const uint8_t unknown[] = {0xf4};
    // A meta event is 0xff, a type, a length and then the data. Type 7 holds text but is not a
    // track name, so its two bytes come out as "AB" under the generic text label.
    const uint8_t cuePoint[] = {0xff, 0x07, 0x02, 0x41, 0x42};
    const uint8_t sequencer[] = {0xff, 0x7f, 0x02, 0x0a, 0xff};
    // A time signature whose denominator exponent would overflow a shift.
    const uint8_t badTimeSignature[] = {0xff, 0x58, 0x04, 0x03, 0x40, 0x18, 0x08};

    // Some messages fit more than one kind, so the more specific kind has to win. A note-on with
    // velocity 0 reads as a note-off, and the all-notes-off and all-sound-off controllers share
    // one text instead of appearing as "CC". Messages that have no channel show "ch: 0".
    const std::pair<juce::MidiMessage, const char*> cases[] = {
        {withTime(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 2.5),
         "note 60 on vel: 100 (ch: 1 timestamp: 2.5)"},
        {juce::MidiMessage::noteOff(3, 61, (juce::uint8)64), "note 61 off vel: 64 (ch: 3 timestamp: 0)"},
        {juce::MidiMessage::noteOn(2, 62, (juce::uint8)0), "note 62 off vel: 0 (ch: 2 timestamp: 0)"},
        {juce::MidiMessage::allNotesOff(4), "all notes off (ch: 4 timestamp: 0)"},
        {juce::MidiMessage::allSoundOff(4), "all notes off (ch: 4 timestamp: 0)"},
        {juce::MidiMessage::programChange(1, 7), "program change: 7 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::pitchWheel(1, 9000), "pitch: 9000 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::aftertouchChange(1, 60, 33), "aftertouch: 33 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::channelPressureChange(1, 44), "channel pressure: 44 (ch: 1 timestamp: 0)"},
        {juce::MidiMessage::controllerEvent(16, 7, 99), "CC 7: 99 (ch: 16 timestamp: 0)"},
        {juce::MidiMessage::createSysExMessage(sysex, 3), "sysex: 7e 01 ab (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::endOfTrack(), "end of track meta event (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::textMetaEvent(3, "Bass"), "track name meta event: Bass (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::textMetaEvent(1, "hi"), "other text meta event: hi (ch: 0 timestamp: 0)"},
        {juce::MidiMessage(cuePoint, 5), "other text meta event: AB (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::tempoMetaEvent(500000), "tempo meta event (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::timeSignatureMetaEvent(6, 8),
         "time signature meta event: 6/8 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage(badTimeSignature, 7), "other meta event: 03 40 18 08 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::keySignatureMetaEvent(-3, false),
         "key signature meta event: -3 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiChannelMetaEvent(5), "channel meta event: 5 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage(sequencer, 5), "other meta event: 0a ff (ch: 0 timestamp: 0)"},
        {juce::MidiMessage(0xfe), "active sense (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiStart(), "MIDI start (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiContinue(), "MIDI continue (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiStop(), "MIDI stop (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::midiClock(), "MIDI clock (ch: 0 timestamp: 0)"},
        {juce::MidiMessage::songPositionPointer(12), "song position pointer: 12 (ch: 0 timestamp: 0)"},
        {juce::MidiMessage(unknown, 1), "unknown midi message: f4 (ch: 0 timestamp: 0)"},
    };

    for (const auto& [message, expected] : cases)
        EXPECT_EQ(vj::midiMessageToText(message), expected);
}

TEST(MidiMessageText, TruncatedMetaEventsAreDescribedWithoutReadingPastTheirBytes)
{
    // The third byte of each promises 4, 2 or 1 data bytes, but the message ends there. A time
    // signature, key signature or channel event without its data has to fall back to the generic
    // text. Just the start of that text is compared.
    const uint8_t truncated[][3] = {{0xff, 0x58, 0x04}, {0xff, 0x59, 0x02}, {0xff, 0x20, 0x01}};

    for (const auto& bytes : truncated)
        EXPECT_TRUE(vj::midiMessageToText(juce::MidiMessage(bytes, 3)).startsWith("other meta event: "));
}

} // namespace
