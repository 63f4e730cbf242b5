// Costs of the plug-in core's host hand-overs: a MIDI buffer through the host
// events receiver, and reading a state blob of typical size.

#include "vj/core/HostEventsReceiver.h"
#include "vj/core/StateBlob.h"

#include <benchmark/benchmark.h>

namespace
{

struct NullDelegate : vj::HostEventsReceiver::Delegate
{
    int messages = 0;
    void handleMidiFromHost(const juce::MidiMessage&) override { ++messages; }
};

// Without a message manager the receiver performs at once, so this is the
// push (slot claim, storage swap, publish) plus the drain of one buffer.
void BM_MidiPushAndDrain(benchmark::State& state)
{
    NullDelegate delegate;
    vj::HostEventsReceiver receiver;
    receiver.setDelegate(&delegate);
    juce::MidiBuffer buffer;
    for (auto _ : state)
    {
        buffer.addEvent(juce::MidiMessage::controllerEvent(1, 7, 64), 0);
        buffer.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 16);
        receiver.pushMidi(buffer);
    }
    benchmark::DoNotOptimize(delegate.messages);
}
BENCHMARK(BM_MidiPushAndDrain);

void BM_ReadStateBlob(benchmark::State& state)
{
    juce::XmlElement setup("setup");
    setup.setAttribute("version", 2);
    auto* effect = setup.createNewChildElement("effect");
    for (int i = 0; i < state.range(0); ++i)
    {
        auto* p = effect->createNewChildElement("parameter");
        p->setAttribute("name", "parameter_" + juce::String(i));
        p->setAttribute("user_value", 0.001 * i);
    }
    juce::MemoryBlock blob;
    vj::StateBlob::write(setup, blob);

    for (auto _ : state)
    {
        auto result = vj::StateBlob::read(blob.getData(), blob.getSize(), false);
        benchmark::DoNotOptimize(result.element.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(blob.getSize()));
}
BENCHMARK(BM_ReadStateBlob)->Arg(22)->Arg(200);

} // namespace
