#pragma once

#include "vj/core/ParameterRef.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A MIDI source a control can be bound to: a note, a program change or a
    controller read in one of six ways. Text form: "none", "note;60",
    "program;3", "cc;11;expr". */
struct MidiAssignment
{
    enum Kind
    {
        kNone = 0,
        kNote = 1,
        kProgram = 2,
        kController = 3,
    };

    enum Mode
    {
        kExpression = 0, ///< continuous value
        kFootSwitch = 1, ///< two positions
        kButton127r = 2, ///< press sends non-zero, release 0
        kButton0r = 3,   ///< press sends 0, release non-zero
        kButton127o = 4, ///< only non-zero values
        kButton0o = 5,   ///< only 0
    };

    /** What a matching message means for the bound control. */
    struct Event
    {
        int controllerValue = -1;
        float value = -1.0f;
        bool trigger = false;
        bool release = false;
    };

    int kind = kNone;
    int number = 0;
    int mode = kExpression;

    bool operator==(const MidiAssignment& o) const
    {
        return kind == o.kind && number == o.number && mode == o.mode;
    }
};

juce::String toText(const MidiAssignment& assignment);

/** False for an unknown kind (nothing written) or an unknown controller mode
    (kind and number already written). */
bool fromText(const juce::String& text, MidiAssignment& assignment);

/** The same token scheme for the other values stored beside assignments: an
    integer (reading takes the text's leading integer, 0 without one, and never
    fails) and a parameter reference (two tokens; fewer fail). */
juce::String toText(int value);
bool fromText(const juce::String& text, int& value);
juce::String toText(const ParameterRef& ref);
bool fromText(const juce::String& text, ParameterRef& ref);

/** Whether the message belongs to the assignment; fills the event when given. */
bool match(const MidiAssignment& assignment, const juce::MidiMessage& message, MidiAssignment::Event* event,
           float minimum, float maximum);

/** Records the MIDI arriving while a prompt is shown modally and derives an
    assignment from it. */
class MidiLearnRecorder
{
public:
    class Prompt
    {
    public:
        virtual ~Prompt() = default;
        virtual juce::Component* getComponent() = 0;
    };

    void addMessage(const juce::MidiMessage& message) { messages.add(message); }
    bool hasMessages() const { return !messages.isEmpty(); }
    bool isRecording() const { return recording; }
    const MidiAssignment& getLearntAssignment() const { return learnt; }

    /** Shows the prompt modally while recording; returns its modal result. */
    int learn(Prompt& prompt);

    /** The assignment the recorded messages stand for (kind none without a
        note-on, program change or controller message). */
    static MidiAssignment deriveAssignment(const juce::Array<juce::MidiMessage>& recorded);

private:
    Prompt* prompt = nullptr;
    bool recording = false;
    juce::Array<juce::MidiMessage> messages;
    MidiAssignment learnt;
};

} // namespace vj
