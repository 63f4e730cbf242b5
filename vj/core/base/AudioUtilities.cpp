/*
 * Renders bus layouts and MIDI messages as readable text, and counts, clears or duplicates audio
 * channels. The functions keep no state, and the two that write to a buffer limit the end of the
 * channel range to the channels it has.
 */
#include "vj/core/base/AudioUtilities.h"

namespace vj
{

namespace
{
// The separator follows the last bus too, so a single stereo input reads "IN = { Stereo, }".
juce::String busesText(const juce::Array<juce::AudioChannelSet>& buses)
{
    juce::String text;

    for (const auto& bus : buses)
        text << bus.getDescription() << ", ";

    return text;
}

int channelCount(const juce::Array<juce::AudioChannelSet>& buses) noexcept
{
    int count = 0;

    for (const auto& bus : buses)
        count += bus.size();

    return count;
}

// A group size of 1 puts a space between the bytes; a negative size counts as 0 and gives an empty
// text.
juce::String hexBytes(const void* data, int size)
{
    return juce::String::toHexString(data, juce::jmax(0, size), 1);
}

/** Whether the meta event carries at least the given number of data bytes (JUCE clips the
    meta length to the bytes actually present). */
bool hasMetaData(const juce::MidiMessage& message, int bytes)
{
    return message.getMetaEventLength() >= bytes;
}

// The first test that matches decides, so narrower kinds have to stand before the wider ones that
// include them.
juce::String describe(const juce::MidiMessage& m)
{
    if (m.isSysEx())
        return "sysex: " + hexBytes(m.getSysExData(), m.getSysExDataSize());

    // isNoteOn() answers false for a note-on with velocity 0, so that message reads as "off" with
    // "vel: 0".
    if (m.isNoteOnOrOff())
        return "note " + juce::String(m.getNoteNumber()) + (m.isNoteOn() ? " on" : " off") +
               " vel: " + juce::String((int)m.getVelocity());

    // Both are controller messages (123 and 120), so after isController() this test would never be
    // reached and they would read as plain CC values.
    if (m.isAllNotesOff() || m.isAllSoundOff())
        return "all notes off";

    if (m.isProgramChange())
        return "program change: " + juce::String(m.getProgramChangeNumber());

    if (m.isPitchWheel())
        return "pitch: " + juce::String(m.getPitchWheelValue());

    if (m.isAftertouch())
        return "aftertouch: " + juce::String(m.getAfterTouchValue());

    if (m.isChannelPressure())
        return "channel pressure: " + juce::String(m.getChannelPressureValue());

    if (m.isController())
        return "CC " + juce::String(m.getControllerNumber()) + ": " + juce::String(m.getControllerValue());

    if (m.isMetaEvent())
    {
        if (m.isTrackMetaEvent())
            return "track meta event";

        if (m.isEndOfTrackMetaEvent())
            return "end of track meta event";

        // A track name is itself a text meta event, so the wider test that follows would otherwise
        // take it.
        if (m.isTrackNameEvent())
            return "track name meta event: " + m.getTextFromTextMetaEvent();

        if (m.isTextMetaEvent())
            return "other text meta event: " + m.getTextFromTextMetaEvent();

        if (m.isTempoMetaEvent())
            return "tempo meta event";

        // The denominator is stored as a power of two; a stray exponent must not overflow the shift.
        if (m.isTimeSignatureMetaEvent() && hasMetaData(m, 2) && m.getMetaEventData()[1] < 31)
        {
            // Data bytes 6 and 3 read as 6/8, since 1 << 3 is 8. An event with fewer than two
            // bytes or an exponent of 31 or more skips this and ends as hex text below.
            const auto* d = m.getMetaEventData();
            return "time signature meta event: " + juce::String((int)d[0]) + "/" + juce::String(1 << d[1]);
        }

        // Without its data byte the event falls through to the hex text, so the getter does not
        // read past the message.
        if (m.isKeySignatureMetaEvent() && hasMetaData(m, 1))
            return "key signature meta event: " + juce::String(m.getKeySignatureNumberOfSharpsOrFlats());

        if (m.isMidiChannelMetaEvent() && hasMetaData(m, 1))
            return "channel meta event: " + juce::String(m.getMidiChannelMetaEventChannel());

        return "other meta event: " + hexBytes(m.getMetaEventData(), m.getMetaEventLength());
    }

    if (m.isActiveSense())
        return "active sense";

    if (m.isMidiStart())
        return "MIDI start";

    if (m.isMidiContinue())
        return "MIDI continue";

    if (m.isMidiStop())
        return "MIDI stop";

    if (m.isMidiClock())
        return "MIDI clock";

    if (m.isSongPositionPointer())
        return "song position pointer: " + juce::String(m.getSongPositionPointerMidiBeat());

    return "unknown midi message: " + hexBytes(m.getRawData(), m.getRawDataSize());
}
} // namespace

juce::String busesLayoutToText(const juce::AudioProcessor::BusesLayout& layout)
{
    return "IN = { " + busesText(layout.inputBuses) + "}, OUT = { " + busesText(layout.outputBuses) + "}";
}

// Adds up every bus of the direction, not just the main one: a stereo main input with a mono side
// chain counts 3.
int countBusChannels(const juce::AudioProcessor::BusesLayout& layout, bool inputs) noexcept
{
    return channelCount(inputs ? layout.inputBuses : layout.outputBuses);
}

void clearChannels(juce::AudioBuffer<float>& buffer, int first, int end)
{
    // The flag means that all samples are zero already. Leaving here also keeps it set, since
    // getWritePointer() below would drop it.
    if (buffer.hasBeenCleared())
        return;

    // The end is exclusive: first -1 and end 10 on a stereo buffer become 0 and 2. A range that is
    // empty after this clears nothing.
    first = juce::jmax(0, first);
    end = juce::jmin(end, buffer.getNumChannels());

    for (int channel = first; channel < end; ++channel)
        juce::FloatVectorOperations::clear(buffer.getWritePointer(channel), buffer.getNumSamples());
}

void duplicateChannel(juce::AudioBuffer<float>& buffer, int first, int end)
{
    end = juce::jmin(end, buffer.getNumChannels());
    const int samples = buffer.getNumSamples();

    // The source is the channel before first, so first has to be at least 1; unlike in
    // clearChannels(), a lower one is not raised but makes the call do nothing.
    if (first < 1 || first >= end || samples <= 0)
        return;

    // With first 1 and end 4, channel 0 is copied to 1, 2 and 3. The source lies outside the
    // range, so it is not overwritten on the way.
    for (int channel = first; channel < end; ++channel)
        juce::FloatVectorOperations::copy(buffer.getWritePointer(channel), buffer.getReadPointer(first - 1),
                                          samples);
}

juce::String midiMessageToText(const juce::MidiMessage& message)
{
    // getChannel() answers 0 for messages that carry no channel, such as sysex, so these read "ch:
    // 0".
    return describe(message) + " (ch: " + juce::String(message.getChannel()) +
           " timestamp: " + juce::String(message.getTimeStamp()) + ")";
}

} // namespace vj
