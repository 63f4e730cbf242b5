// What a host reads back must be what it set, whatever thread it uses: an outside validator sets
// values from a test thread of its own and takes and restores states on the message thread. This
// runs its sequence against the built plug-ins, many times with different seeds, with the message
// threads idle and busy, and stops at the first disagreement.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

namespace
{
constexpr int kHostParameters = 18;

enum class StateThread
{
    message, // as the validator does for VST3: on the message thread, waiting for it
    test,    // as it does for VST2: on the test thread itself
};

enum class Load
{
    idle,
    busy, // the host's message thread runs other work, a second instance processes and is automated
};

struct Case
{
    const char* formatName;
    const char* binaryPath;
    StateThread stateThread;
    Load load;
    int repetitions;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.formatName
        << (c.stateThread == StateThread::message ? " states on the message thread"
                                                  : " states on the test thread")
        << (c.load == Load::busy ? ", busy" : ", idle");
}

/** The validator's checks; each answers the first disagreement, or nothing. */
class ValidatorSequence
{
public:
    ValidatorSequence(juce::AudioPluginInstance& p, StateThread where) : plugin(p), stateThread(where) {}

    std::optional<std::string> run(int seed)
    {
        juce::Random random(seed);
        if (auto failure = stateTest(random))
            return failure;
        if (auto failure = restorationTest(random))
            return failure;
        if (auto failure = valuesAroundStates(random))
            return failure;
        return valuesSetAfterALoad(random);
    }

private:
    juce::AudioProcessorParameter& parameter(int index) { return *plugin.getParameters()[index]; }

    std::string nameOf(int index) { return parameter(index).getName(100).toStdString(); }

    juce::MemoryBlock getState()
    {
        juce::MemoryBlock state;
        onStateThread([&] { plugin.getStateInformation(state); });
        return state;
    }

    void setState(const juce::MemoryBlock& state)
    {
        onStateThread([&] { plugin.setStateInformation(state.getData(), (int)state.getSize()); });
    }

    void onStateThread(const std::function<void()>& call)
    {
        if (stateThread == StateThread::test)
        {
            call();
            return;
        }
        juce::MessageManager::getInstance()->callFunctionOnMessageThread(
            [](void* c) -> void*
            {
                (*static_cast<const std::function<void()>*>(c))();
                return nullptr;
            },
            const_cast<std::function<void()>*>(&call));
    }

    std::vector<float> readValues()
    {
        std::vector<float> values;
        for (int i = 0; i < kHostParameters; ++i)
            values.push_back(parameter(i).getValue());
        return values;
    }

    static bool sameBytes(const juce::MemoryBlock& a, const juce::MemoryBlock& b) { return a == b; }

    /** Takes the state, sets every parameter at random, restores the state. */
    std::optional<std::string> stateTest(juce::Random& random)
    {
        const auto state = getState();
        const auto before = readValues();
        for (int i = 0; i < kHostParameters; ++i)
            parameter(i).setValue(random.nextFloat());
        setState(state);
        for (int i = 0; i < kHostParameters; ++i)
            if (std::abs(parameter(i).getValue() - before[(size_t)i]) > 1e-6f)
                return "state test: " + nameOf(i) + " reads " + std::to_string(parameter(i).getValue()) +
                       " after the state was restored, expected " + std::to_string(before[(size_t)i]);
        if (!sameBytes(getState(), state))
            return "state test: the state taken after restoring differs from the state restored";
        return {};
    }

    /** For each parameter: read it, set it at random, restore the state, read it again. */
    std::optional<std::string> restorationTest(juce::Random& random)
    {
        const auto state = getState();
        for (int i = 0; i < kHostParameters; ++i)
        {
            const float read = parameter(i).getValue();
            parameter(i).setValue(random.nextFloat());
            setState(state);
            if (std::abs(parameter(i).getValue() - read) > 1e-6f)
                return "restoration test: " + nameOf(i) + " not restored on setStateInformation, expected " +
                       std::to_string(read) + ", read " + std::to_string(parameter(i).getValue());
            if (!sameBytes(getState(), state))
                return "restoration test: after restoring for " + nameOf(i) +
                       " the state read back differs from the state set";
        }
        return {};
    }

    /** A value set before a state is in it; a value set after a state load survives the load. The
        values are a parameter's ends, which every kind of parameter takes as they are. A few
        parameters at random per run: the runs together cover each many times. */
    std::optional<std::string> valuesAroundStates(juce::Random& random)
    {
        const auto start = getState();
        for (int n = 0; n < 4; ++n)
        {
            const int i = random.nextInt(kHostParameters);
            const float set = random.nextBool() ? 1.0f : 0.0f;
            parameter(i).setValue(set);
            const auto withIt = getState();
            parameter(i).setValue(1.0f - set);
            setState(withIt);
            if (parameter(i).getValue() != set)
                return "a state taken after " + nameOf(i) + " was set to " + std::to_string(set) +
                       " gives it back as " + std::to_string(parameter(i).getValue());

            setState(start);
            const float after = 1.0f - set;
            parameter(i).setValue(after);
            if (parameter(i).getValue() != after)
                return nameOf(i) + " set right after a state load reads " +
                       std::to_string(parameter(i).getValue());
            const auto later = getState();
            setState(withIt);
            setState(later);
            if (parameter(i).getValue() != after)
                return nameOf(i) + " set to " + std::to_string(after) +
                       " after a state load was lost: reads " + std::to_string(parameter(i).getValue());
            setState(start);
        }
        return {};
    }

    /** Values set, a state loaded, new values set: a state taken then holds the new values, which
        come back when it is loaded again. Ends of the ranges, as above. */
    std::optional<std::string> valuesSetAfterALoad(juce::Random& random)
    {
        const auto start = getState();
        for (int i = 0; i < kHostParameters; ++i)
            parameter(i).setValue(random.nextBool() ? 1.0f : 0.0f);
        setState(start);
        for (int i = 0; i < kHostParameters; ++i)
            parameter(i).setValue(random.nextBool() ? 1.0f : 0.0f);
        const auto set = readValues();
        const auto later = getState();
        setState(start);
        setState(later);
        for (int i = 0; i < kHostParameters; ++i)
            if (std::abs(parameter(i).getValue() - set[(size_t)i]) > 1e-6f)
                return "a state taken after new values gives back " + nameOf(i) + " " +
                       std::to_string(parameter(i).getValue()) + " != " + std::to_string(set[(size_t)i]);
        setState(start);
        return {};
    }

    juce::AudioPluginInstance& plugin;
    const StateThread stateThread;
};

class HostStateConsistencyTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        juce::File(VANTOR_TEST_DATA_ROOT).getChildFile("user/Vireon/Tavi Vantor").deleteRecursively();
        formatManager.addDefaultFormats();
        for (auto* candidate : formatManager.getFormats())
            if (candidate->getName() == GetParam().formatName)
                format = candidate;
        ASSERT_NE(format, nullptr);
        juce::File binary(GetParam().binaryPath);
        const bool vst3 = juce::String(GetParam().formatName) == "VST3";
        const auto file =
            vst3 ? binary.getParentDirectory().getParentDirectory().getParentDirectory() : binary;
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, file.getFullPathName());
        ASSERT_EQ(found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = formatManager.createPluginInstance(description, 48000.0, 512, error);
        EXPECT_NE(instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay(48000.0, 512);
        return instance;
    }

    juce::AudioPluginFormatManager formatManager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};

TEST_P(HostStateConsistencyTest, TheValidatorSequenceNeverDisagrees)
{
    const auto& c = GetParam();
    auto instance = createInstance();
    ASSERT_NE(instance, nullptr);
    ASSERT_GE(instance->getParameters().size(), kHostParameters);

    // Busy: the host's message thread runs other work between the calls it is asked for, and a
    // second instance of the plug-in processes audio and is automated, which keeps the
    // plug-in's own message thread busy applying its values.
    std::unique_ptr<juce::AudioPluginInstance> other;
    std::atomic<bool> running{true};
    std::thread noise;
    if (c.load == Load::busy)
    {
        other = createInstance();
        ASSERT_NE(other, nullptr);
        noise = std::thread(
            [&]
            {
                juce::Random random(99);
                juce::AudioBuffer<float> buffer(2, 512);
                juce::MidiBuffer midi;
                while (running)
                {
                    for (int i = 0; i < kHostParameters; ++i)
                        other->getParameters()[i]->setValue(random.nextFloat());
                    buffer.clear();
                    other->processBlock(buffer, midi);
                }
            });
    }

    std::atomic<bool> done{false};
    std::string failure;
    std::thread validator(
        [&]
        {
            ValidatorSequence sequence(*instance, c.stateThread);
            for (int repetition = 0; repetition < c.repetitions && failure.empty(); ++repetition)
                if (auto disagreement = sequence.run(1000 + repetition))
                    failure = "repetition " + std::to_string(repetition) + ": " + *disagreement;
            done = true;
        });

    auto* messageManager = juce::MessageManager::getInstance();
    while (!done)
    {
        if (c.load == Load::busy)
            messageManager->callAsync([] { juce::Thread::sleep(1); });
        messageManager->runDispatchLoopUntil(2);
    }
    validator.join();
    running = false;
    if (noise.joinable())
        noise.join();
    messageManager->runDispatchLoopUntil(20);
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostStateConsistencyTest,
    ::testing::Values(Case{"VST3", VANTOR_TEST_VST3_BINARY, StateThread::message, Load::idle, 60},
                      Case{"VST3", VANTOR_TEST_VST3_BINARY, StateThread::message, Load::busy, 60},
                      Case{"VST", VANTOR_TEST_VST2_BINARY, StateThread::message, Load::idle, 60},
                      Case{"VST", VANTOR_TEST_VST2_BINARY, StateThread::message, Load::busy, 60},
                      Case{"VST", VANTOR_TEST_VST2_BINARY, StateThread::test, Load::idle, 60},
                      Case{"VST", VANTOR_TEST_VST2_BINARY, StateThread::test, Load::busy, 60}),
    [](const auto& info)
    {
        const auto& c = info.param;
        return std::string(c.formatName) +
               (c.stateThread == StateThread::message ? "_StatesOnMessageThread" : "_StatesOnTestThread") +
               (c.load == Load::busy ? "_Busy" : "_Idle");
    });
} // namespace
