/*
 * Runs the plug-in's core through real processors on an installation and user folder laid out by
 * the fixture. The tests cover the files written at a first start, state blobs and presets, the
 * A/B slots and notes, latency, floating-point mode, bus layouts and the error label. Many create
 * a second processor, either to see what a new instance picks up from shared files and preferences
 * or to decode a state without touching the first. Instances share the resources and preferences
 * but not parameter values, so the order in which processors are created and preferences set is
 * part of what is tested.
 */
#include "ProductFixture.h"

#include "Tavis/app_Vantor/Setup.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/StateBlob.h"
#include "vj/gui/box/BoxRegistration.h"
#include "vj/presets/PresetManager.h"

#include <cmath>
#include <thread>

#include <xmmintrin.h>

namespace
{
// Parameters are addressed by index 0 and a name; both references outlive the tests that use them.
const vj::ParameterRef threshold{0, "threshold"};
const vj::ParameterRef power{0, "power"};

// Creating a processor is the only action taken; the files, preferences and presets checked below
// must all result from it.
TEST_F(ProductTest, FirstStartWritesStateFilesPreferencesAndTheUserDatabase)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    ASSERT_NE(core, nullptr) << vj::PluginResources::getInitialisationError();

    const auto defaultState = userFolder().getChildFile("default.bin");
    const auto initialState = userFolder().getChildFile("initial.bin");
    ASSERT_TRUE(defaultState.existsAsFile());
    // With no earlier initial state in the folder, the start state begins as a byte-for-byte copy
    // of the default one.
    EXPECT_TRUE(initialState.hasIdenticalContentTo(defaultState));
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Initial Preset");

    auto preferences = juce::parseXML(userFolder().getChildFile("preferences.xml"));
    ASSERT_NE(preferences, nullptr);
    // The keys are searched together with their quotes, so a longer key that merely contains one
    // of them does not count.
    for (const auto* key :
         {"showScribbles", "userScalePercent", "importExportDirectory", "meterCalibration",
          "oversamplingEnable", "compressorOutputLevelBeforeParallel", "confirmLosingChanges"})
        EXPECT_TRUE(preferences->toString().contains(juce::String("\"") + key + "\"")) << key;

    auto* presets = vj::PluginResources::getInstance()->getPresetManager();
    ASSERT_TRUE(presets->isOpen());
    EXPECT_EQ(presets->getNumBanks(), 3) << "the user database starts as a copy of the factory one";
}

TEST_F(ProductTest, ASecondInstanceSharesTheResourcesButNotTheParameters)
{
    auto first = createProcessor();
    auto* resources = vj::PluginResources::getInstance();
    auto second = createProcessor();
    EXPECT_EQ(vj::PluginResources::getInstance(), resources);
    ASSERT_EQ(first->getParameters().size(), 18);
    ASSERT_EQ(second->getParameters().size(), 18);

    // A fresh threshold sits near 0.686, so finding 0.1 in the second instance could only mean
    // that the two share their values.
    coreOf(*first)->setParameterNormalised(threshold, 0.1f, true);
    EXPECT_NE(coreOf(*second)->getParameterNormalised(threshold), 0.1f);
}

// Whether the archive is gone or unreadable, creation must still return a processor, one without a
// core that outputs silence, and the error must name the archive's full path.
TEST_F(ProductTest, ABrokenMainArchiveGivesTheSilentFallbackProcessor)
{
    struct Case
    {
        const char* name;
        bool remove;
    };
    for (const auto c : {Case{"missing", true}, Case{"damaged", false}})
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a complete installation, otherwise the second would inherit the
        // first one's missing archive.
        layOutFreshInstallation();
        const auto archive = installationFolder().getChildFile("box_main.bin");
        if (c.remove)
            ASSERT_TRUE(archive.deleteFile());
        else
            ASSERT_TRUE(archive.replaceWithText("not an archive"));

        auto processor = createProcessor();
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(coreOf(*processor), nullptr);
        EXPECT_EQ(vj::PluginResources::getInitialisationError(),
                  "unable to load: " + archive.getFullPathName());

        processor->prepareToPlay(48000.0, 64);
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        // Filled with 0.5 so that silence afterwards proves that the fallback clears the buffer
        // and does not merely pass it on.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.5f, 64);
        processor->processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);
    }
}

// Goes through three conditions of the initial state file in turn: holding a saved state, empty,
// and missing. The blocks destroy one processor before the next is created, so a value can travel
// between them only by way of the file.
TEST_F(ProductTest, InitialStateFileGivesEveryNewInstanceItsStart)
{
    {
        auto processor = createProcessor();
        auto* core = coreOf(*processor);
        core->setParameterNormalised(threshold, 0.2f, true);
        ASSERT_TRUE(core->writeStateFile(core->getInitialStateFile(), 0).wasOk());
    }
    {
        auto processor = createProcessor();
        EXPECT_NEAR(coreOf(*processor)->getParameterNormalised(threshold), 0.2f, 1e-5);
    }

    const auto initialState = userFolder().getChildFile("initial.bin");
    // Deleting and creating leaves a file of zero bytes, which is a different case from no file at
    // all: the default is used and the file stays empty.
    ASSERT_TRUE(initialState.deleteFile() && initialState.create());
    {
        auto processor = createProcessor();
        auto* core = coreOf(*processor);
        EXPECT_NEAR(core->getParameterNormalised(threshold),
                    core->getSetup()->findParameter(threshold, false)->getDefaultNormalised(), 1e-5);
    }
    EXPECT_EQ(initialState.getSize(), 0) << "an empty start state is ignored, not replaced";

    ASSERT_TRUE(initialState.deleteFile());
    // The returned processor is destroyed at once; creating it is enough to have the missing file
    // written again.
    createProcessor();
    EXPECT_TRUE(initialState.hasIdenticalContentTo(userFolder().getChildFile("default.bin")));
}

/** The state blob with every "user_value" of the named parameter replaced by the text. */
juce::MemoryBlock withUserValue(const juce::MemoryBlock& state, const juce::String& name,
                                const juce::String& text)
{
    // Decodes the blob, edits the tree and encodes it again, so the result is a well-formed blob
    // around a bad value. If the input cannot be read the result is an empty block, which the
    // caller checks for.
    auto element = vj::StateBlob::read(state.getData(), state.getSize(), false).element;
    // A std::function, because the lambda has to call itself for the child elements. The name has
    // to match on the same element that carries the "user_value".
    std::function<void(juce::XmlElement&)> replace = [&](juce::XmlElement& e)
    {
        if (e.getStringAttribute("name") == name && e.hasAttribute("user_value"))
            e.setAttribute("user_value", text);
        for (auto* child : e.getChildIterator())
            replace(*child);
    };
    if (element != nullptr)
        replace(*element);
    juce::MemoryBlock changed;
    if (element != nullptr)
        vj::StateBlob::write(*element, changed);
    return changed;
}

// Each bad text goes in by two routes: as a host state into a running instance, and as the initial
// state file read by a new one.
TEST_F(ProductTest, AThresholdThatIsNotAFiniteNumberInAHostStateOrTheInitialStateKeepsItsDefault)
{
    // "1e400" looks like an ordinary number but lies beyond a double's largest value of about
    // 1.8e308, so it is not finite once parsed.
    for (const auto* text : {"nan", "-inf", "1e400"})
    {
        SCOPED_TRACE(text);
        juce::MemoryBlock state;
        {
            auto processor = createProcessor();
            auto* core = coreOf(*processor);
            const auto defaultValue =
                core->getSetup()->findParameter(threshold, false)->getDefaultNormalised();
            // The saved state comes from 0.9 and the core is then moved to 0.2. The default
            // differs from both, so the check shows that the load resets the parameter and neither
            // keeps the current value nor brings back the saved one.
            core->setParameterNormalised(threshold, 0.9f, true);
            processor->getStateInformation(state);
            state = withUserValue(state, "threshold", text);
            ASSERT_FALSE(state.isEmpty());

            core->setParameterNormalised(threshold, 0.2f, true);
            processor->setStateInformation(state.getData(), (int)state.getSize());
            EXPECT_NEAR(core->getParameterNormalised(threshold), defaultValue, 1e-5);

            // The file is written while the first instance lives, but is read by the instance
            // created after this block has ended.
            ASSERT_TRUE(core->getInitialStateFile().replaceWithData(state.getData(), state.getSize()));
        }

        auto processor = createProcessor();
        auto* core = coreOf(*processor);
        EXPECT_NEAR(core->getParameterNormalised(threshold),
                    core->getSetup()->findParameter(threshold, false)->getDefaultNormalised(), 1e-5);
    }
}

// Fills the notes to their limits in count, text length and coordinates, then checks both the size
// of the state and that another instance can load it.
TEST_F(ProductTest, AHostStateAtEveryBoundStaysFarBelowTheStateSizeBoundAndLoads)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    // The longest text a note keeps, of characters that each need a character reference.
    const auto text = juce::String::repeatedString(juce::String::charToString((juce::juce_wchar)0x1f3b8),
                                                   Scribble::kMaxTextLength);
    // addScribble returns an id above zero on success, so a note that was refused stops the test
    // before the size is measured.
    for (int i = 0; i < Scribble::kMaxCount; ++i)
        ASSERT_GT(core->addScribble(text, {-Scribble::kMaxCoordinate, -Scribble::kMaxCoordinate}, 41.99f), 0);

    juce::MemoryBlock state;
    processor->getStateInformation(state);
    // Requires at least a factor of ten: the fullest set of notes must take up less than a tenth
    // of the size bound.
    EXPECT_LT(state.getSize() * 10, vj::StateBlob::kMaxBytes) << state.getSize() << " bytes";

    auto other = createProcessor();
    other->setStateInformation(state.getData(), (int)state.getSize());
    // Counting the notes in a second instance shows that none was dropped by the save or the load.
    EXPECT_EQ((int)coreOf(*other)->getTavisSetup().getScribbles().size(), Scribble::kMaxCount);
}

TEST_F(ProductTest, WritingAStateFileOverAFolderFails)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    // The target path exists as a folder, so the write must return an error that names it in
    // quotes.
    const auto folder = userFolder().getChildFile("a folder");
    ASSERT_TRUE(folder.createDirectory());
    const auto result = core->writeStateFile(folder, 0);
    EXPECT_EQ(result.getErrorMessage(),
              "\"" + folder.getFullPathName() + "\" already exists and is a directory");
}

// Writes note events into one list of strings, so a test can check their kind, ids and order in a
// single comparison. Slot changes are only counted.
class RecordingListener : public TavisCoreListener
{
public:
    void abSlotChanged() override { ++abChanges; }
    void scribbleAdded(int id) override { events.add("added " + juce::String(id)); }
    void scribbleTextChanged(int id) override { events.add("text " + juce::String(id)); }
    void scribbleRemoved(int id) override { events.add("removed " + juce::String(id)); }

    int abChanges = 0;
    juce::StringArray events;
};

TEST_F(ProductTest, ABSlotsSwapStates)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    RecordingListener listener;
    core->addListener(&listener);
    const float start = core->getParameterNormalised(threshold);

    // Four selections follow but three changes are expected: choosing A while A is current does
    // nothing, then B, A and B count one each.
    core->selectABSlot(true);
    EXPECT_EQ(listener.abChanges, 0) << "slot A is already current";

    core->selectABSlot(false);
    // Made while slot B is current. A must still give back the starting value and B must keep 0.9
    // through the round trip.
    core->setParameterNormalised(threshold, 0.9f, true);
    core->selectABSlot(true);
    EXPECT_NEAR(core->getParameterNormalised(threshold), start, 1e-5);
    EXPECT_TRUE(core->isSlotAActive());
    core->selectABSlot(false);
    EXPECT_NEAR(core->getParameterNormalised(threshold), 0.9f, 1e-5);
    EXPECT_EQ(listener.abChanges, 3);
    // The listener was declared after the processor and is destroyed before it, so it has to be
    // taken out of the core's list first.
    core->removeListener(&listener);
}

// Saves the same switched-off power twice, with 1 for a preset and 0 for a host state, and then
// switches it on. Reading the preset must leave it on; reading the host state must switch it off.
TEST_F(ProductTest, PresetLoadsLeaveThePowerAloneAndHostStatesDoNot)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    core->setParameterBool(power, false, true, nullptr);
    juce::MemoryBlock presetState, hostState;
    core->writeState(presetState, 1);
    core->writeState(hostState, 0);
    core->setParameterBool(power, true, true, nullptr);

    // An empty string is the success result of readState; the last argument is the same as the one
    // used for writing.
    EXPECT_EQ(core->readState(presetState.getData(), presetState.getSize(), 1), "");
    EXPECT_TRUE(core->getParameterBool(power));
    EXPECT_EQ(core->readState(hostState.getData(), hostState.getSize(), 0), "");
    EXPECT_FALSE(core->getParameterBool(power));
}

TEST_F(ProductTest, ScribbleChangesMarkTheStateAndReachTheListeners)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    RecordingListener listener;
    core->addListener(&listener);
    // A new instance has to start unmarked, or the check after adding the note would prove
    // nothing.
    ASSERT_FALSE(core->isStateDirty());

    const int id = core->addScribble("note", {1, 2}, 3.0f);
    EXPECT_TRUE(core->isStateDirty());
    // Setting the text a note already has must not be reported, and neither must removing an id
    // that does not exist two lines further down. Five calls thus produce three events.
    core->setScribbleText(id, "note");
    core->setScribbleText(id, "changed");
    core->removeScribble(id + 100);
    core->removeScribble(id);
    const juce::String n(id);
    EXPECT_EQ(listener.events.joinIntoString(","), "added " + n + ",text " + n + ",removed " + n);
    core->removeListener(&listener);
}

// The cases run one after another on a single processor that is prepared once, so each also shows
// that the latency follows a changed preference or block size during playback.
TEST_F(ProductTest, OversamplingPreferenceSetsTheReportedLatency)
{
    auto processor = createProcessor();
    auto* preferences = vj::PluginResources::getInstance()->getPreferences();
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;

    struct Case
    {
        int oversampling;
        int blockSize;
        int latency;
    };
    // Oversampling settings 0, 1 and 2 cost 0, 3 and 4 samples. The 33-sample block adds 32 to
    // that: 32 + 3 = 35 with setting 1, and 32 with setting 0. None of the blocks exceeds the 64
    // samples announced to prepareToPlay.
    const Case cases[] = {{0, 64, 0}, {1, 64, 3}, {2, 64, 4}, {1, 33, 35}, {0, 33, 32}};
    processor->prepareToPlay(48000.0, 64);
    for (const auto& c : cases)
    {
        preferences->setValue(2, c.oversampling, false, true);
        buffer.setSize(2, c.blockSize);
        buffer.clear();
        // The latency is read after two blocks of the new size, not after the first.
        processor->processBlock(buffer, midi);
        processor->processBlock(buffer, midi);
        EXPECT_EQ(processor->getLatencySamples(), c.latency)
            << "oversampling " << c.oversampling << ", block " << c.blockSize;
    }
}

// Runs the same signal with the host's flush modes off and on. In both the output must hold no
// subnormal numbers, the processing must not have computed on any, and the mode bits must come
// back as they were.
TEST_F(ProductTest, ProcessingFlushesDenormalsAndLeavesTheHostsFloatModeAsItFoundIt)
{
    constexpr unsigned kFlushModes = 0x8040;   // flush-to-zero and denormals-are-zero
    constexpr unsigned kDenormalFlag = 0x0002; // set by an operation on a subnormal operand
    constexpr unsigned kStatusFlags = 0x003f;
    auto processor = createProcessor();
    processor->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // The control register belongs to the thread, so the value found here is put back at the end
    // for the tests that follow.
    const unsigned original = _mm_getcsr();
    for (const unsigned hostMode : {0u, kFlushModes})
    {
        SCOPED_TRACE(hostMode == 0 ? "host keeps denormals" : "host flushes denormals");
        // Clears both flush bits before adding the host's, so each pass starts from a known mode
        // whatever the thread had before.
        _mm_setcsr((original & ~kFlushModes) | hostMode);
        // The seed is fixed and set anew in each pass, so both modes process identical noise.
        juce::Random random(7);
        int subnormals = 0;
        int blocksOnSubnormals = 0;
        // a loud second, then ten seconds of release and filter tails
        for (int block = 0; block < 1000; ++block)
        {
            // Blocks 0 to 93 carry noise between -0.8 and 0.8: 94 * 512 = 48128 samples, just over
            // a second at 48 kHz. The 906 silent blocks after them last about 9.7 seconds, long
            // enough for decaying values to become very small.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(ch, i, block < 94 ? random.nextFloat() * 1.6f - 0.8f : 0.0f);
            // The status flags are sticky: the processor sets them and does not clear them by
            // itself. Without this reset, one subnormal operand would count against every later
            // block, as would one met while filling the buffer.
            _mm_setcsr(_mm_getcsr() & ~kStatusFlags);
            processor->processBlock(buffer, midi);
            // Read straight after the call, before the classification below does floating-point
            // work of its own.
            const unsigned after = _mm_getcsr();
            ASSERT_EQ(after & kFlushModes, hostMode) << "block " << block;
            // With denormals-are-zero in force the flag is not raised, so a set flag means that
            // processing met a subnormal operand while that mode was off.
            blocksOnSubnormals += (after & kDenormalFlag) != 0 ? 1 : 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    subnormals += std::fpclassify(buffer.getSample(ch, i)) == FP_SUBNORMAL ? 1 : 0;
        }
        EXPECT_EQ(subnormals, 0);
        EXPECT_EQ(blocksOnSubnormals, 0);
    }
    _mm_setcsr(original);
}

TEST_F(ProductTest, HostValuesAndSavedStatesAgreeWhicheverThreadSetsThemWhileTheMessageThreadIsBusy)
{
    // A host's state check: random values from its own thread, the state read, other values, the
    // state set back, the values read back. The message thread (this one) is busy throughout:
    // it only joins the host's thread.
    auto processor = createProcessor();
    // Works out the expected values and later decodes the saved state, so the processor under test
    // is spared both.
    auto reference = createProcessor();
    ASSERT_NE(coreOf(*processor), nullptr);
    const auto& parameters = processor->getParameters();
    const auto& referenceParameters = reference->getParameters();
    const auto count = (size_t)parameters.size();
    // A fixed seed makes a failing run number repeatable.
    juce::Random random(20261226);

    const auto runDispatchLoopFor = [](int ms)
    { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); };

    for (int run = 0; run < 200; ++run)
    {
        SCOPED_TRACE(run);
        std::vector<float> first(count), later(count), expected(count);
        // Two independent sets: `first` must come back with the state, while `later` is there to
        // be overwritten, so a late write of it shows up as a mismatch.
        for (size_t i = 0; i < count; ++i)
        {
            first[i] = random.nextFloat();
            later[i] = random.nextFloat();
        }

        // The values the first set leaves, as the core quantises them, from a second instance.
        for (size_t i = 0; i < count; ++i)
            referenceParameters[(int)i]->setValue(first[i]);
        juce::MemoryBlock referenceState;
        reference->getStateInformation(referenceState);
        // Loading its own state back gives the reference the values in the form a state stores
        // them, which is what the processor under test should show after its load.
        reference->setStateInformation(referenceState.getData(), (int)referenceState.getSize());
        for (size_t i = 0; i < count; ++i)
            expected[i] = referenceParameters[(int)i]->getValue();

        // Odd runs load the state on the host's thread, even runs on the message thread once the
        // host's thread has ended.
        const bool stateFromTheHostThread = run % 2 == 1;
        juce::MemoryBlock state, pendingState;
        std::thread host(
            [&]
            {
                for (size_t i = 0; i < count; ++i)
                    parameters[(int)i]->setValue(first[i]);
                processor->getStateInformation(state);
                for (size_t i = 0; i < count; ++i)
                    parameters[(int)i]->setValue(later[i]);
                if (stateFromTheHostThread)
                {
                    // Loads over the `later` values that were set a moment ago, then saves again
                    // before the message thread could run. That second state must equal the first
                    // byte for byte.
                    processor->setStateInformation(state.getData(), (int)state.getSize());
                    processor->getStateInformation(pendingState);
                }
            });
        host.join();

        if (stateFromTheHostThread)
            EXPECT_EQ(pendingState, state);
        else
            processor->setStateInformation(state.getData(), (int)state.getSize());
        // Lets waiting updates arrive. Any `later` value still queued would be applied here and
        // break the comparison below.
        runDispatchLoopFor(5);

        // The host-visible values, and the core's values as the state saved now holds them.
        juce::MemoryBlock saved;
        // Looks at both sides: the parameters as the host reads them, and the core's values by way
        // of a state decoded in the reference. One side can be right while the other is stale.
        processor->getStateInformation(saved);
        reference->setStateInformation(saved.getData(), (int)saved.getSize());
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_NEAR(parameters[(int)i]->getValue(), expected[i], 1e-6) << parameters[(int)i]->getName(64);
            EXPECT_NEAR(referenceParameters[(int)i]->getValue(), expected[i], 1e-6)
                << parameters[(int)i]->getName(64);
        }
        // Stops at the first run that fails; otherwise the remaining runs could repeat the same
        // messages up to 200 times.
        if (::testing::Test::HasFailure())
            break;
    }
}

// Hosts read the latency before or right after they prepare the plug-in, without running its
// message thread in between.
TEST_F(ProductTest, TheLatencyIsRightFromCreationAndRightAfterEachPrepareToPlay)
{
    auto preferences = [] { return vj::PluginResources::getInstance()->getPreferences(); };
    const int latencies[] = {0, 3, 4};
    for (int oversampling = 0; oversampling < 3; ++oversampling)
    {
        SCOPED_TRACE("oversampling " + juce::String(oversampling));
        // Created first so that the preferences can be reached and set before the instance under
        // test exists; its own latency is not checked.
        auto first = createProcessor();
        preferences()->setValue(2, oversampling, false, true);
        auto processor = createProcessor(); // its setup takes the preference as it is created
        EXPECT_EQ(processor->getLatencySamples(), latencies[oversampling]) << "created";
        processor->prepareToPlay(48000.0, 512);
        EXPECT_EQ(processor->getLatencySamples(), latencies[oversampling]) << "prepared";

        // Moves on to another setting, 0 to 1, 1 to 2 and 2 to 0, so the expected latency changes
        // each time: 0 to 3, 3 to 4 and 4 to 0.
        const int next = (oversampling + 1) % 3;
        preferences()->setValue(2, next, false, true);
        // Sample rate and block size are the same as before, so a prepare that did nothing for
        // unchanged settings would report the old latency.
        processor->prepareToPlay(48000.0, 512);
        EXPECT_EQ(processor->getLatencySamples(), latencies[next]) << "prepared again, same settings";
    }
}

// The argument decides whether the longer text with the revision after the build number is
// returned.
TEST_F(ProductTest, VersionTextNamesWrapperAndBuild)
{
    auto processor = createProcessor();
    auto* core = coreOf(*processor);
    EXPECT_EQ(core->getVersionText(false), "1.0.1 (Undefined, Intel 64-bit, #2565)");
    EXPECT_EQ(core->getVersionText(true), "1.0.1 (Undefined, Intel 64-bit, #2565, 443e4d237)");
}

// The main input and output must both be mono or both be stereo. A second stereo input is accepted
// beside a stereo main pair, but a three-channel one is not, and a missing or disabled main input
// is refused.
TEST(CoreLayouts, AcceptsMatchingMonoOrStereoMainBusesOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        std::vector<Set> inputs, outputs;
        bool supported;
    };
    const Case cases[] = {
        {{Set::mono()}, {Set::mono()}, true},
        {{Set::stereo()}, {Set::stereo()}, true},
        {{Set::stereo(), Set::stereo()}, {Set::stereo()}, true},
        {{Set::mono()}, {Set::stereo()}, false},
        {{Set::stereo()}, {Set::mono()}, false},
        {{Set::createLCR()}, {Set::createLCR()}, false},
        {{Set::stereo(), Set::createLCR()}, {Set::stereo()}, false},
        {{}, {Set::stereo()}, false},
        {{Set::disabled()}, {Set::stereo()}, false},
    };
    // Constructed directly and without the fixture, since the question about layouts is put to a
    // core that was never prepared.
    auto processor = std::make_unique<Core>();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.addArray(c.inputs.data(), (int)c.inputs.size());
        layout.outputBuses.addArray(c.outputs.data(), (int)c.outputs.size());
        EXPECT_EQ(processor->isBusesLayoutSupported(layout), c.supported)
            << layout.inputBuses.size() << " inputs, main " << layout.getMainInputChannels();
    }
}

TEST(CoreEditor, TheResourceErrorLabelIsSizedToItsText)
{
    auto label = Core::createResourceErrorLabel();
    EXPECT_EQ(label->getName(), "error message");
    EXPECT_EQ(label->getText(), "Error loading graphic resources.\n\nTo fix the issue, please re-install\n"
                                "Tavi Vantor ver. 1.0.1");
    EXPECT_EQ(label->findColour(juce::Label::backgroundColourId), juce::Colour(0xff8b0000));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::white);

    // The expected size is worked out from the text: the width of its longest line plus 80, and
    // four lines, counting the blank one, plus 80. At a font height of 20 that makes 4 * 20 + 80 =
    // 160 high.
    const juce::Font font(20.0f, juce::Font::bold);
    const int width = (int)std::ceil(font.getStringWidthFloat("To fix the issue, please re-install"));
    EXPECT_EQ(label->getWidth(), width + 80);
    EXPECT_EQ(label->getHeight(), (int)std::ceil(4 * font.getHeight()) + 80);
}
} // namespace

namespace
{
// The editor request of a process whose asset boxes have not been checked yet (the fixture lays
// out every test's installation as a fresh process sees it).
class EditorRequestTest : public ProductTest
{
protected:
    // Returns the name of whatever the editor request yields, or an empty string if it yields
    // nothing. The caller owns the content, which is declared after the processor and so is
    // destroyed before it.
    juce::String contentName()
    {
        auto processor = createProcessor();
        EXPECT_NE(coreOf(*processor), nullptr) << "the audio side does not depend on the graphics";
        std::unique_ptr<juce::Component> content(coreOf(*processor)->createEditorContent());
        return content != nullptr ? content->getName() : juce::String();
    }
};

TEST_F(EditorRequestTest, IntactAssetBoxesGiveTheEditorContent)
{
    EXPECT_EQ(contentName(), "content");
}

TEST_F(EditorRequestTest, ADamagedAssetBoxGivesTheErrorLabel)
{
    const auto boxes =
        installationFolder().getChildFile("assets_box").findChildFiles(juce::File::findFiles, true, "*.box");
    // getLast() on an empty array would give a default File, so finding no boxes has to stop the
    // test here.
    ASSERT_FALSE(boxes.isEmpty());
    // One extra byte at the end of one box, with its original content left in place, must be
    // enough to be noticed. The core is still created, as contentName() checks, and only the
    // editor gives way to the label.
    ASSERT_TRUE(boxes.getLast().appendText("x"));
    EXPECT_EQ(contentName(), "error message");
}
} // namespace
