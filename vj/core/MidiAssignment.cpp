/*
 * Converts MIDI assignments to and from text, tests incoming messages against them and derives new
 * ones from recorded messages. A learn run holds its prompt modal, then takes the first usable
 * message of the recording; for a controller, the values it sent decide the mode. That mode later
 * selects how match turns a controller value into a trigger, a release or a parameter value.
 */
#include "vj/core/MidiAssignment.h"

#include "vj/core/base/TokenList.h"

#include <set>

namespace vj
{

namespace
{
// Indexed by the assignment's mode: toText looks the token up and fromText stores the index it
// finds. The order must follow the mode constants, and kNumModes must equal the number of entries.
const char* const kModeTokens[] = {"expr", "foot", "button127r", "button0r", "button127o", "button0o"};
constexpr int kNumModes = 6;

// Guesses the kind of control from the values one controller sent. Three distinct values mean an
// expression pedal, and a single repeated value a button that sends only that. With two distinct
// values the count and the first two decide: 127, 0 is a foot switch, 127, 0, 127, 0 is
// button127r, 0, 127, 0, 127 is button0r, and 127, 127, 0, 0 is button127o.
int controllerMode(const juce::Array<juce::MidiMessage>& recorded, int controller)
{
    std::vector<int> values;
    std::set<int> distinct;
    for (const auto& m : recorded)
    {
        if (!m.isController() || m.getControllerNumber() != controller)
            continue;
        values.push_back(m.getControllerValue());
        distinct.insert(m.getControllerValue());
        if (distinct.size() > 2)
            return MidiAssignment::kExpression;
    }

    if (distinct.size() == 1)
        return *distinct.begin() != 0 ? MidiAssignment::kButton127o : MidiAssignment::kButton0o;
    if (values.size() < 4)
        return MidiAssignment::kFootSwitch;

    // At least four values are left here, so reading the first two stays in range.
    const bool first = values[0] != 0;
    const bool second = values[1] != 0;
    if (first && !second)
        return MidiAssignment::kButton127r;
    if (!first && second)
        return MidiAssignment::kButton0r;
    return first ? MidiAssignment::kButton127o : MidiAssignment::kButton0o;
}
} // namespace

juce::String toText(const MidiAssignment& a)
{
    TokenList tokens;
    switch (a.kind)
    {
    case MidiAssignment::kNote:
        tokens.add("note");
        tokens.add(a.number);
        break;
    case MidiAssignment::kProgram:
        tokens.add("program");
        tokens.add(a.number);
        break;
    case MidiAssignment::kController:
        tokens.add("cc");
        tokens.add(a.number);
        // A mode outside the table is written as an empty token instead of reading past the array.
        tokens.add(a.mode >= 0 && a.mode < kNumModes ? juce::String(kModeTokens[a.mode]) : juce::String());
        break;
    default:
        tokens.add("none");
        break;
    }
    return tokens.toString();
}

// Use the assignment only after a true result: an unknown controller mode answers false when kind
// and number have already been replaced. Notes and programs leave the mode as it was.
bool fromText(const juce::String& text, MidiAssignment& a)
{
    TokenList tokens;
    tokens.parse(text);
    const auto kind = tokens.get(0);

    if (kind == "none")
    {
        a = {};
        return true;
    }
    if (kind == "note" || kind == "program")
    {
        a.kind = kind == "note" ? MidiAssignment::kNote : MidiAssignment::kProgram;
        a.number = tokens.get(1).getIntValue();
        return true;
    }
    if (kind == "cc")
    {
        a.kind = MidiAssignment::kController;
        a.number = tokens.get(1).getIntValue();
        for (int m = 0; m < kNumModes; ++m)
        {
            if (tokens.get(2) == kModeTokens[m])
            {
                a.mode = m;
                return true;
            }
        }
        return false;
    }
    return false;
}

juce::String toText(int value)
{
    return juce::String(value);
}

bool fromText(const juce::String& text, int& value)
{
    // Text that does not start with a number reads as 0 and is still accepted.
    value = text.getIntValue();
    return true;
}

juce::String toText(const ParameterRef& ref)
{
    return ref.writeTokens().toString();
}

bool fromText(const juce::String& text, ParameterRef& ref)
{
    return ref.readTokens(TokenList(text));
}

// Compares kind and number but not the MIDI channel, so an assignment answers on all channels. The
// event is optional and stays untouched when the result is false.
bool match(const MidiAssignment& a, const juce::MidiMessage& message, MidiAssignment::Event* event,
           float minimum, float maximum)
{
    MidiAssignment::Event result;
    switch (a.kind)
    {
    case MidiAssignment::kNote:
        if (!(message.isNoteOn(true) || message.isNoteOff(true)) || message.getNoteNumber() != a.number)
            return false;
        // A note-on with velocity 0 counts as a release, as many keyboards send it in place of a
        // note-off.
        result.trigger = message.isNoteOn(false);
        result.release = message.isNoteOff(true);
        break;

    case MidiAssignment::kProgram:
        if (!message.isProgramChange() || message.getProgramChangeNumber() != a.number)
            return false;
        result.trigger = true;
        break;

    case MidiAssignment::kController:
    {
        if (!message.isController() || message.getControllerNumber() != a.number)
            return false;
        // Such an assignment matches by number alone, and the caller's event is not written.
        if (a.mode < 0 || a.mode >= kNumModes)
            return true;
        const int c = message.getControllerValue();
        switch (a.mode)
        {
        case MidiAssignment::kExpression:
            result.controllerValue = c;
            // The ends are set apart so that 0 and 127 give exactly the minimum and maximum, free
            // of rounding. For a range of 0 to 1, a value of 64 gives about 0.504.
            result.value = c == 0     ? minimum
                           : c == 127 ? maximum
                                      : minimum + (maximum - minimum) * static_cast<float>(c) / 127.0f;
            break;
        case MidiAssignment::kFootSwitch:
            result.controllerValue = c;
            result.value = c != 0 ? maximum : minimum;
            // Triggers on both press and release; the value tells them apart, with anything but 0
            // giving the maximum.
            result.trigger = true;
            break;
        // The modes ending in r report the opposite edge as a release; those ending in o set only
        // the trigger.
        case MidiAssignment::kButton127r:
            result.trigger = c != 0;
            result.release = c == 0;
            break;
        case MidiAssignment::kButton0r:
            result.trigger = c == 0;
            result.release = c != 0;
            break;
        case MidiAssignment::kButton127o:
            result.trigger = c != 0;
            break;
        case MidiAssignment::kButton0o:
            result.trigger = c == 0;
            break;
        default:
            break;
        }
        break;
    }

    default:
        return false;
    }

    if (event != nullptr)
        *event = result;
    return true;
}

// The first usable message wins: controller 7 followed by note 60 gives controller 7. Note-offs
// and velocity 0 note-ons are skipped, so letting go of a key held before recording is not learnt.
// With nothing usable, the default assignment is returned.
MidiAssignment MidiLearnRecorder::deriveAssignment(const juce::Array<juce::MidiMessage>& recorded)
{
    MidiAssignment a;
    for (const auto& m : recorded)
    {
        if (m.isNoteOn(false))
        {
            a.kind = MidiAssignment::kNote;
            a.number = m.getNoteNumber();
            return a;
        }
        if (m.isProgramChange())
        {
            a.kind = MidiAssignment::kProgram;
            a.number = m.getProgramChangeNumber();
            return a;
        }
        if (m.isController())
        {
            a.kind = MidiAssignment::kController;
            a.number = m.getControllerNumber();
            // Looks at the whole recording, since one message cannot tell a pedal from a button.
            a.mode = controllerMode(recorded, a.number);
            return a;
        }
    }
    return a;
}

// Blocks in the prompt's modal loop and returns that loop's result; the assignment itself is left
// in learnt. Earlier messages are cleared first so they cannot decide this run. Without a
// component, or where modal loops are not permitted, there is no wait and the result is 0.
int MidiLearnRecorder::learn(Prompt& p)
{
    prompt = &p;
    recording = true;
    messages.clear();
    learnt = {};

    int result = 0;
    if (auto* component = prompt->getComponent())
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        result = component->runModalLoop();
#endif
        component->setVisible(false);
    }

    recording = false;
    learnt = deriveAssignment(messages);
    return result;
}

} // namespace vj
