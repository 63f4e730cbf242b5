/*
 * Checks how a plug-in core built for VST3 receives MIDI controllers, which that format delivers
 * as parameter changes. The mapping interface gives the host a parameter id for each controller
 * number; the test finds the parameter by that id, sets its value and runs a block, after which
 * the core hands the matching MIDI message to its listeners and to MIDI learn. Blocks run on a
 * thread of their own deliver later through the message loop, so those tests pump it before they
 * look.
 */
#include "CoreTestSupport.h"

#include "vj/core/Vst3MidiControllers.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <limits>
#include <thread>

namespace
{

using namespace vj::test;
using vj::PluginCore;
using vj::Vst3MidiControllers;

struct Recorder : PluginCore::MidiListener
{
    std::vector<juce::MidiMessage> messages;
    void handleMidi(PluginCore&, const juce::MidiMessage& m) override { messages.push_back(m); }
};

/** Cores built as JUCE's VST3 wrapper builds them. */
class Vst3CoreTest : public CoreTest
{
protected:
    TestCore& makeVst3Core()
    {
        // The type applies to processors constructed after this call, so it is set back straight
        // after makeCore(). Otherwise the next plain core would be built as a VST3 one too.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
        auto& core = makeCore();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        core.prepareToPlay(48000, 32);
        return core;
    }

    /** The core's parameter the VST3 host knows by `id`, as the wrapper finds it. */
    static juce::AudioProcessorParameter* parameterWithVst3Id(PluginCore& core, std::uint32_t id)
    {
        // The id is the hash of the parameter's text id with the top bit cleared, because VST3
        // keeps the upper half of the id range for the host.
        for (auto* p : core.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
                if (((std::uint32_t)withId->getParameterID().hashCode() & 0x7fffffffu) == id)
                    return p;
        return nullptr;
    }

    // A successful query hands over a reference, which the caller must release. The answer is null
    // when the core does not offer the interface.
    static Steinberg::Vst::IMidiMapping* mappingOf(PluginCore& core)
    {
        void* object = nullptr;
        if (core.queryIEditController(Steinberg::Vst::IMidiMapping_iid, &object) != Steinberg::kResultOk)
            return nullptr;
        return static_cast<Steinberg::Vst::IMidiMapping*>(object);
    }

    /** One block on a thread of its own, as the host's audio thread runs it. */
    static void processOnAudioThread(PluginCore& core)
    {
        juce::AudioBuffer<float> buffer(2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        std::thread audio([&] { core.processBlock(buffer, midi); });
        // The block is complete on return, but its messages may still be waiting for the message
        // loop.
        audio.join();
    }
};

TEST_F(Vst3CoreTest, OnlyAVst3CoreHasTheControllerParametersBehindTheProductsAndMapsThemOnEveryChannel)
{
    auto& plain = makeCore();
    // Starts as a non-null pointer, so that the check below shows the refused query has cleared
    // it.
    void* object = &plain;
    EXPECT_NE(plain.queryIEditController(Steinberg::Vst::IMidiMapping_iid, &object), Steinberg::kResultOk);
    EXPECT_EQ(object, nullptr);
    object = &plain;
    EXPECT_NE(plain.queryIAudioProcessor(Steinberg::Vst::IMidiMapping_iid, &object), Steinberg::kResultOk);
    EXPECT_EQ(object, nullptr);
    const int productParameters = plain.getParameters().size();

    auto& core = makeVst3Core();
    const auto& parameters = core.getParameters();
    ASSERT_EQ(parameters.size(), productParameters + Vst3MidiControllers::kCount);
    // The product's own parameters keep their places, and the controller parameters follow them.
    for (int i = 0; i < productParameters; ++i)
        EXPECT_EQ(parameters[i]->getName(100), plain.getParameters()[i]->getName(100));

    auto* mapping = mappingOf(core);
    ASSERT_NE(mapping, nullptr);
    void* fromComponent = nullptr;
    ASSERT_EQ(core.queryIAudioProcessor(Steinberg::Vst::IMidiMapping_iid, &fromComponent),
              Steinberg::kResultOk);
    EXPECT_EQ(fromComponent, mapping);
    // Both queries answer the same object but each adds a reference: this one is given back here,
    // the first at the end of the test.
    static_cast<Steinberg::Vst::IMidiMapping*>(fromComponent)->release();
    std::set<std::uint32_t> ids;
    for (const Steinberg::int16 channel : {0, 9, 15})
        for (const Steinberg::Vst::CtrlNumber number : {0, 7, 127, 128, 129})
        {
            SCOPED_TRACE(juce::String(channel) + " " + juce::String(number));
            Steinberg::Vst::ParamID id = 0;
            ASSERT_EQ(mapping->getMidiControllerAssignment(0, channel, number, id), Steinberg::kResultTrue);
            auto* parameter = parameterWithVst3Id(core, id);
            ASSERT_NE(parameter, nullptr);
            EXPECT_GE(parameters.indexOf(parameter), productParameters);
            EXPECT_FALSE(parameter->isAutomatable());
            ids.insert(id);
        }
    // Three channels times five numbers are 15 lookups but only 5 ids, so the id depends on the
    // number and not on the channel.
    EXPECT_EQ(ids.size(), 5u);

    Steinberg::Vst::ParamID id = 0;
    // Each of the three calls is one past a valid range: bus 0, channels 0 to 15, numbers 0 to
    // 129.
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 7, id), Steinberg::kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 16, 7, id), Steinberg::kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, 130, id), Steinberg::kResultFalse);
    mapping->release();
}

// A controller number, a parameter value from 0 to 1 and the message expected from them. Seven-bit
// data is the value times 127, rounded: 0.5 gives 63.5 and so 64. For pitch bend 0.5 is the
// centre, 0x2000.
struct ChangeCase
{
    int number;
    float value;
    juce::MidiMessage expected;
};

TEST_F(Vst3CoreTest, EachParameterChangeReachesTheCoreAsTheMessageItStandsFor)
{
    auto& core = makeVst3Core();
    Recorder recorder;
    core.addMidiListener(&recorder);

    // Numbers from every group, in the order the core takes them; 0 as a first value is a change.
    const ChangeCase cases[] = {
        {0, 0.0f, juce::MidiMessage::controllerEvent(1, 0, 0)},
        {7, 64.0f / 127.0f, juce::MidiMessage::controllerEvent(1, 7, 64)},
        {64, 1.0f, juce::MidiMessage::controllerEvent(1, 64, 127)},
        {127, 1.0f / 127.0f, juce::MidiMessage::controllerEvent(1, 127, 1)},
        {Vst3MidiControllers::kChannelPressure, 0.5f, juce::MidiMessage::channelPressureChange(1, 64)},
        {Vst3MidiControllers::kPitchBend, 0.5f, juce::MidiMessage::pitchWheel(1, 0x2000)},
    };
    const auto parameter = [&](int number)
    { return parameterWithVst3Id(core, Vst3MidiControllers::getParameterId(number)); };
    for (const auto& c : cases)
    {
        ASSERT_NE(parameter(c.number), nullptr);
        parameter(c.number)->setValueNotifyingHost(c.value);
    }
    processOnAudioThread(core);
    // Waits for at least the expected count; the exact comparison that follows catches a surplus
    // message.
    ASSERT_TRUE(pumpUntil([&] { return recorder.messages.size() >= std::size(cases); }));
    ASSERT_EQ(recorder.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].number);
        const auto& got = recorder.messages[i];
        // Comparing the raw bytes leaves the time stamps out.
        EXPECT_EQ(
            juce::MemoryBlock(got.getRawData(), (size_t)got.getRawDataSize()),
            juce::MemoryBlock(cases[i].expected.getRawData(), (size_t)cases[i].expected.getRawDataSize()));
    }
    EXPECT_EQ(core.getLastControllerValue(7), 64);

    // Nothing changed or a value that is not finite, nothing sent; a later change of the same
    // parameter is sent again.
    recorder.messages.clear();
    processOnAudioThread(core);
    parameter(7)->setValue(std::numeric_limits<float>::quiet_NaN());
    processOnAudioThread(core);
    parameter(7)->setValueNotifyingHost(100.0f / 127.0f);
    processOnAudioThread(core);
    ASSERT_TRUE(pumpUntil([&] { return !recorder.messages.empty(); }));
    // Three blocks have run since the list was cleared, and only the last may have sent something.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_TRUE(recorder.messages[0].isControllerOfType(7));
    EXPECT_EQ(recorder.messages[0].getControllerValue(), 100);
    // The recorder is a local variable, so the core must let go of it before the test returns.
    core.removeMidiListener(&recorder);
}

TEST_F(Vst3CoreTest, LearningRecordsTheControllerThatArrivesThroughTheParameters)
{
    auto& core = makeVst3Core();
    auto* sustain = parameterWithVst3Id(core, Vst3MidiControllers::getParameterId(64));
    ASSERT_NE(sustain, nullptr);

    struct Prompt : vj::MidiLearnRecorder::Prompt
    {
        juce::Component component;
        juce::Component* getComponent() override { return &component; }
    } prompt;

    // A button that sends 127 when pressed and 0 when released, pressed twice while the prompt
    // shows. Blocks processed on the message thread hand their MIDI over before they return.
    juce::MessageManager::callAsync(
        [&]
        {
            // Runs inside the modal loop of learn() below, while the locals captured by reference
            // still exist.
            juce::AudioBuffer<float> buffer(2, 32);
            juce::MidiBuffer midi;
            // Each value gets a block of its own, because a parameter holds one value at a time
            // and a press and release within one block would leave only the release.
            for (const float value : {1.0f, 0.0f, 1.0f, 0.0f})
            {
                sustain->setValueNotifyingHost(value);
                buffer.clear();
                core.processBlock(buffer, midi);
            }
            // Ends the modal loop; learn() returns the 1 given here.
            prompt.component.exitModalState(1);
        });
    EXPECT_EQ(core.getMidiLearnRecorder().learn(prompt), 1);

    const auto learnt = core.getMidiLearnRecorder().getLearntAssignment();
    EXPECT_EQ(learnt.kind, vj::MidiAssignment::kController);
    EXPECT_EQ(learnt.number, 64);
    EXPECT_EQ(learnt.mode, vj::MidiAssignment::kButton127r);
}

} // namespace
