#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vj
{

/** How a VST3 host hands the core MIDI controllers, channel pressure and pitch bend.

    VST3 carries no controller events: a host asks the edit controller's MIDI mapping which
    parameter stands for a controller on a channel and sends that parameter's value instead. The
    processor gets 130 parameters of its own for this (controllers 0-127, channel pressure, pitch
    bend), not automatable, appended behind the product's so that theirs keep their indices, and
    the mapping names the same parameter on every channel: nothing that reads controllers reads the
    channel. Each change of such a parameter becomes the message the host's controller was, on
    channel 1, converted as JUCE's wrapper converts them.

    A parameter's value may be set on any thread; the audio thread takes the changes at the start
    of each block through atomics. A host value equal to the one before is no change and sends
    nothing, as for every parameter; the first value of each parameter is always a change. */
class Vst3MidiControllers
{
public:
    /** Controllers 0-127, then channel pressure, then pitch bend. */
    static constexpr int kCount = 130;
    static constexpr int kChannelPressure = 128;
    static constexpr int kPitchBend = 129;
    static constexpr int kGroupSize = 64;
    static constexpr int kGroups = (kCount + kGroupSize - 1) / kGroupSize;

    /** Adds the parameters to the processor, which owns them and outlives this object. */
    explicit Vst3MidiControllers(juce::AudioProcessor& processor);
    ~Vst3MidiControllers();

    /** The extra interface of the VST3 component and edit controller: the MIDI mapping, else no
        interface. JUCE's edit controller finds the processor only once the host has connected it to
        the component, and JUCE's own hosting asks the component first, before connecting. */
    std::int32_t queryInterface(const char* interfaceId, void** object);

    /** The id a VST3 host knows the parameter of controller number `number` by. */
    static std::uint32_t getParameterId(int number);

    /** Audio thread: appends a message for each parameter of the group (kGroupSize numbers from
        group * kGroupSize) changed since the last call, values outside 0-1 taken as the nearest
        end and values that are not finite skipped; true when any changed. `into` must have room
        for kGroupSize messages. */
    bool takeChanges(int group, juce::MidiBuffer& into) noexcept;

private:
    class Parameter;
    class Mapping;

    std::array<Parameter*, kCount> parameters{};
    std::array<std::atomic<std::uint64_t>, kGroups> changed{};
    Mapping* mapping = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Vst3MidiControllers)
};

} // namespace vj
