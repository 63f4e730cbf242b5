/*
 * Carries controller values from host-set parameters to MIDI messages. Setting a parameter stores
 * its value and raises its bit in a shared word for its group; takeChanges() empties such a word
 * and turns each raised bit back into a controller number and a message. The mapping object tells
 * the host which parameter id to use, computed from the same text id that the parameter is built
 * with, so the two sides agree.
 */
#include "vj/core/Vst3MidiControllers.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <cmath>

namespace vj
{

namespace
{
// The header spells these numbers out without including the VST3 SDK; a difference from the SDK's
// own values stops the build here.
static_assert(Vst3MidiControllers::kCount == Steinberg::Vst::kCountCtrlNumber);
static_assert(Vst3MidiControllers::kChannelPressure == Steinberg::Vst::kAfterTouch);
static_assert(Vst3MidiControllers::kPitchBend == Steinberg::Vst::kPitchBend);

// Used both to build the parameter and to compute its id in getParameterId(), which keeps the two
// in step.
juce::String idText(int number)
{
    if (number == Vst3MidiControllers::kChannelPressure)
        return "midi_channel_pressure";
    if (number == Vst3MidiControllers::kPitchBend)
        return "midi_pitch_bend";
    return "midi_cc_" + juce::String(number);
}

juce::String nameText(int number)
{
    if (number == Vst3MidiControllers::kChannelPressure)
        return "MIDI Channel Pressure";
    if (number == Vst3MidiControllers::kPitchBend)
        return "MIDI Pitch Bend";
    return "MIDI CC " + juce::String(number);
}

// Scales by the number of steps and truncates: 0.5 gives 64 for a controller and 8192, the centre,
// for pitch bend. A value of 1.0 would give 128 or 16384, hence the second limit to 127 or 16383.
// The value must not be NaN, which passes through jlimit and has no defined conversion to int;
// takeChanges() checks this beforehand.
juce::MidiMessage messageFor(int number, float value)
{
    const double v = juce::jlimit(0.0, 1.0, (double)value);
    if (number == Vst3MidiControllers::kChannelPressure)
        return juce::MidiMessage::channelPressureChange(1, juce::jlimit(0, 127, (int)(v * 128.0)));
    if (number == Vst3MidiControllers::kPitchBend)
        return juce::MidiMessage::pitchWheel(1, juce::jlimit(0, 0x3fff, (int)(v * 0x4000)));
    return juce::MidiMessage::controllerEvent(1, number, juce::jlimit(0, 127, (int)(v * 128.0)));
}
} // namespace

//==============================================================================
class Vst3MidiControllers::Parameter : public juce::AudioProcessorParameterWithID
{
public:
    // Controller 70 is bit 6 of group 1: the bit comes from the remainder here, the word from the
    // division in the owner's constructor, and takeChanges() reverses both.
    Parameter(int number, std::atomic<std::uint64_t>& groupChanged)
        : juce::AudioProcessorParameterWithID(juce::ParameterID(idText(number), 0), nameText(number)),
          bit(std::uint64_t{1} << (number % kGroupSize)), changed(groupChanged)
    {
    }

    /** -1 until the host sends a value, so that its first value is a change whatever it is. */
    float getValue() const override { return value.load(std::memory_order_relaxed); }
    // The value is stored before the bit is raised, and the release pairs with the acquire in
    // takeChanges(), so a reader that sees the bit sees this value or a later one. Two calls
    // before the bits are taken raise one bit, and just the later value becomes a message.
    void setValue(float newValue) override
    {
        value.store(newValue, std::memory_order_relaxed);
        changed.fetch_or(bit, std::memory_order_release);
    }
    float getDefaultValue() const override { return 0.0f; }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }
    bool isAutomatable() const override { return false; }

private:
    const std::uint64_t bit;
    // A word inside the owning Vst3MidiControllers object, shared by up to 64 parameters; fetch_or
    // keeps their bits from overwriting each other.
    std::atomic<std::uint64_t>& changed;
    std::atomic<float> value{-1.0f};
};

//==============================================================================
/** The MIDI mapping the edit controller answers with: every channel's controller n is parameter
    n. Reference-counted as the host expects; it holds no reference to the processor, so a host
    may keep it as long as it likes. */
class Vst3MidiControllers::Mapping final : public Steinberg::Vst::IMidiMapping
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IMidiMapping_iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid))
        {
            // The caller gets a reference of its own and has to release it.
            addRef();
            *object = static_cast<Steinberg::Vst::IMidiMapping*>(this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32)++references; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        // The count is kept in a local because the member may be gone after the delete, or changed
        // by another thread.
        const int left = --references;
        if (left == 0)
            delete this;
        return (Steinberg::uint32)left;
    }

    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                              Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber number,
                                                              Steinberg::Vst::ParamID& id) override
    {
        // The channel is checked but not used afterwards, so controller 1 gives the same id on
        // channel 0 and on channel 15.
        if (busIndex != 0 || channel < 0 || channel >= 16 || number < 0 || number >= kCount)
            return Steinberg::kResultFalse;
        id = getParameterId(number);
        return Steinberg::kResultTrue;
    }

private:
    // Private, so that release() is the one way to end the object's life.
    ~Mapping() = default;

    // Starts at 1 for the reference that Vst3MidiControllers holds from its constructor to its
    // destructor.
    std::atomic<int> references{1};
};

//==============================================================================
Vst3MidiControllers::Vst3MidiControllers(juce::AudioProcessor& processor) : mapping(new Mapping())
{
    for (int number = 0; number < kCount; ++number)
    {
        auto parameter = std::make_unique<Parameter>(number, changed[(size_t)(number / kGroupSize)]);
        // The plain pointer is noted before release() hands ownership to the processor;
        // takeChanges() reads values through it.
        parameters[(size_t)number] = parameter.get();
        processor.addParameter(parameter.release());
    }
}

Vst3MidiControllers::~Vst3MidiControllers()
{
    // Gives up this object's reference only; a host that still holds the mapping keeps it alive.
    mapping->release();
}

std::int32_t Vst3MidiControllers::queryInterface(const char* interfaceId, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual(interfaceId, Steinberg::Vst::IMidiMapping_iid))
        return mapping->queryInterface(Steinberg::Vst::IMidiMapping_iid, object);
    *object = nullptr;
    return Steinberg::kNoInterface;
}

std::uint32_t Vst3MidiControllers::getParameterId(int number)
{
    // JUCE's VST3 wrapper publishes a parameter as the positive hash of its text id.
    static const auto ids = []
    {
        // Built once, on the first call. The mask clears the top bit, so a negative hash becomes a
        // positive id.
        std::array<std::uint32_t, kCount> result{};
        for (int n = 0; n < kCount; ++n)
            result[(size_t)n] = (std::uint32_t)idText(n).hashCode() & 0x7fffffffu;
        return result;
    }();
    return juce::isPositiveAndBelow(number, kCount) ? ids[(size_t)number] : 0u;
}

bool Vst3MidiControllers::takeChanges(int group, juce::MidiBuffer& into) noexcept
{
    // Takes and clears the whole word in one step, so a change that arrives during the loop raises
    // its bit anew and is kept for the next call.
    auto bits = changed[(size_t)group].exchange(0, std::memory_order_acquire);
    if (bits == 0)
        return false;
    // Stops once no higher bit is left. In group 2, offset 1 gives 2 * 64 + 1 = 129, the pitch
    // bend.
    for (int offset = 0; bits != 0; ++offset, bits >>= 1)
        if ((bits & 1u) != 0)
        {
            const int number = group * kGroupSize + offset;
            // This may already be newer than the value that raised the bit; the newer one's own
            // bit then sends it again at the next call.
            const float value = parameters[(size_t)number]->getValue();
            if (std::isfinite(value)) // a value that is not finite is no value
                into.addEvent(messageFor(number, value), 0);
        }
    return true;
}

} // namespace vj
