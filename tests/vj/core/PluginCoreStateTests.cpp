/*
 * Tests how a core writes, reads, queues, stores and undoes its whole state, through host blobs,
 * preset blobs, files and an SQLite preset database. A typical test sets some values, takes a blob
 * with stateOf, moves the core away from them, loads the blob and looks for the first values.
 * Tests of failing loads compare a Snapshot from before with one from after, since a refused load
 * must leave no trace. Host states sent from another thread wait in a queue for the message
 * thread, and two tests rest on that order.
 */
#include "CoreTestSupport.h"
#include "NamedPipe.h"

#include "vj/core/StateBlob.h"
#include "vj/presets/PresetManager.h"

#include <sqlite3.h>

#include <cmath>
#include <thread>

namespace
{

using namespace vj::test;
using vj::PluginCore;

// The block holds the state as it was at the call, so a test can change the core afterwards and
// still load the earlier values. The mode chooses between the full host state and the setup alone.
juce::MemoryBlock stateOf(PluginCore& core, int mode)
{
    juce::MemoryBlock block;
    core.writeState(block, mode);
    return block;
}

juce::MemoryBlock blobOfText(const juce::String& xml)
{
    juce::MemoryBlock block;
    // parseXML gives a null pointer for text it cannot parse and the result is dereferenced at
    // once, so the text must be well-formed XML.
    vj::StateBlob::write(*juce::parseXML(xml), block);
    return block;
}

/** What the tests compare before and after a load that must change nothing. */
struct Snapshot
{
    float offset;
    bool dirty;
    juce::String presetName;
    juce::StringArray undoNames;
    int undoIndex;
    float internalBpm;

    static Snapshot of(TestCore& core)
    {
        // The values fill the members in the order of their declaration. A new member needs its
        // value at the same place here and its own comparison in operator==.
        return {core.getParameterValue(ref("offset")),
                core.isStateDirty(),
                core.getSetup()->getSourcePresetName(),
                core.getUndoEntryNames(),
                core.getUndoIndex(),
                core.getInternalBpm()};
    }
    bool operator==(const Snapshot& o) const
    {
        // The floats are compared exactly on purpose: a refused load writes nothing, so not even a
        // rounding difference may appear.
        return offset == o.offset && dirty == o.dirty && presetName == o.presetName &&
               undoNames == o.undoNames && undoIndex == o.undoIndex && internalBpm == o.internalBpm;
    }
};

class CoreStateTest : public CoreTest
{
protected:
    void SetUp() override
    {
        core = &makeCore();
        // The rate given here is the one that the last test expects to find in the engine after a
        // new setup is swapped in.
        core->prepareToPlay(48000, 64);
    }
    TestCore* core = nullptr;
};

TEST_F(CoreStateTest, HostStateRoundTripsThroughTheHostInterface)
{
    // Sets one thing of each kind that a host state carries: a parameter, the source preset, the
    // tempo, an undoable property and a property stored for the host.
    core->setParameterValue(ref("offset"), 0.25f, true, nullptr);
    core->setSourcePreset("Bank A", "Warm", "42");
    core->setInternalBpm(98.0f, true);
    core->setUndoableProperty("zoom", 2);
    core->getHostStoredProperties().setProperty("window", "wide", nullptr);
    const auto saved = stateOf(*core, PluginCore::kHostState);

    // The offset, the source preset, the dirty flag and the window property are moved away from
    // the saved values, so finding them again shows that the load brought them back. Tempo and
    // zoom are left at their saved values.
    core->setParameterValue(ref("offset"), 0.75f, true, nullptr);
    core->setSourcePreset({}, {}, {});
    core->setStateDirty(false, true);
    core->getHostStoredProperties().removeAllProperties(nullptr);

    CountingListener listener;
    core->addListener(&listener);
    // On the test's own thread the load is finished when the call returns, so the checks follow
    // without pumping messages.
    core->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    core->removeListener(&listener);

    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.25f);
    // Cleared before the load, so the flag is set again because it was set when the state was
    // saved.
    EXPECT_TRUE(core->isStateDirty());
    EXPECT_EQ(core->getSetup()->getSourceBankName(), "Bank A");
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Warm");
    EXPECT_EQ(core->getSetup()->getSourcePresetId(), "42");
    EXPECT_EQ(core->getInternalBpm(), 98.0f);
    EXPECT_EQ(static_cast<int>(core->getUndoableProperties()["zoom"]), 2);
    EXPECT_EQ(core->getHostStoredProperties()["window"].toString(), "wide");
    // A load replaces the undo history by a single entry that tells where the state came from.
    EXPECT_EQ(core->getUndoEntryNames(), juce::StringArray("State loaded from host"));
    EXPECT_EQ(listener["loaded"], 1);
    EXPECT_EQ(core->hookModes, std::vector<int>{0});
}

TEST_F(CoreStateTest, HostStatesBeyondTheQueueKeepTheNewestAndCountTheRest)
{
    std::vector<juce::MemoryBlock> states;
    for (int i = 0; i < 20; ++i)
    {
        // Gives each state its own offset, from 0.01 for the first to 0.20 for the last, so the
        // value found later tells which state was loaded.
        core->setParameterValue(ref("offset"), 0.01f * static_cast<float>(i + 1), true, nullptr);
        states.push_back(stateOf(*core, PluginCore::kHostState));
    }
    core->setParameterValue(ref("offset"), 0.0f, true, nullptr);

    std::thread host(
        [&]
        {
            for (const auto& s : states)
                core->setStateInformation(s.getData(), static_cast<int>(s.getSize()));
        });
    // The test thread only waits here and performs no messages, so all 20 states arrive before the
    // first can be loaded. That is what makes the number of dropped states exact.
    host.join();
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.0f); // nothing loaded on the host's thread
    // The bound lies between 0.19 of the last but one state and 0.20 of the last, so the pumping
    // ends only when the newest state is in.
    ASSERT_TRUE(pumpUntil([&] { return core->getParameterValue(ref("offset")) > 0.195f; }));
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.2f);
    // 20 states sent less 4 dropped leaves 16 that the queue held.
    EXPECT_EQ(core->getDroppedHostStateCount(), 4);
}

TEST_F(CoreStateTest, StateReadWhileAHostStateIsQueuedIsTheNewestQueuedOne)
{
    std::vector<juce::MemoryBlock> states;
    for (const float offset : {0.1f, 0.2f})
    {
        core->setParameterValue(ref("offset"), offset, true, nullptr);
        states.push_back(stateOf(*core, PluginCore::kHostState));
    }
    // Three offsets are now in play: 0.1 and 0.2 in the states and 0 in the core. Each answer
    // below can therefore be told from the others.
    core->setParameterValue(ref("offset"), 0.0f, true, nullptr);

    juce::MemoryBlock readOnTheHostThread;
    std::thread host(
        [&]
        {
            for (const auto& s : states)
                core->setStateInformation(s.getData(), static_cast<int>(s.getSize()));
            // A host may ask for the state right after setting one. Writing the core's present
            // state here would give it the offset 0 and lose what it had just set.
            core->getStateInformation(readOnTheHostThread);
        });
    host.join();
    // Compared byte by byte, since the queued block itself is the answer and nothing has been
    // loaded or written anew.
    EXPECT_EQ(readOnTheHostThread, states.back());
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.0f); // still queued

    // On the message thread the queue is performed first, and nothing is left to perform later.
    juce::MemoryBlock readOnTheMessageThread;
    core->getStateInformation(readOnTheMessageThread);
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.2f);
    // This state was loaded and then written again, so the parsed elements are compared and not
    // the bytes.
    const auto read =
        vj::StateBlob::read(readOnTheMessageThread.getData(), readOnTheMessageThread.getSize(), false);
    // Stops the test here if the blob could not be read, because the element is dereferenced next.
    ASSERT_NE(read.element, nullptr);
    EXPECT_TRUE(read.element->isEquivalentTo(
        vj::StateBlob::read(states.back().getData(), states.back().getSize(), false).element.get(), false));
}

TEST_F(CoreStateTest, PresetModeWritesOnlyTheSetupElement)
{
    const auto blob = stateOf(*core, PluginCore::kPresetState);
    const auto read = vj::StateBlob::read(blob.getData(), blob.getSize(), false);
    ASSERT_NE(read.element, nullptr);
    const auto setupXml = core->getSetup()->createXml();
    EXPECT_TRUE(read.element->isEquivalentTo(setupXml.get(), false));
    // These belong to the host state and not to the setup, so a preset must not carry them along.
    for (const auto* attribute : {"setup_dirty", "core_bpm", "bpm_source", "source_preset_name"})
        EXPECT_FALSE(read.element->hasAttribute(attribute)) << attribute;
    EXPECT_EQ(read.element->getChildByName("undoable_properties"), nullptr);
}

TEST_F(CoreStateTest, BadBlobsReportAnErrorAndChangeNothing)
{
    core->setParameterValue(ref("offset"), 0.4f, true, nullptr);
    core->setSourcePreset("B", "Kept", "7");
    core->setStateDirty(false, true);
    const auto before = Snapshot::of(*core);

    const auto good = stateOf(*core, PluginCore::kHostState);
    juce::MemoryBlock random;
    // A fixed seed gives the same 1000 bytes in each run, so a failure can be repeated.
    juce::Random rng(7);
    for (int i = 0; i < 1000; ++i)
    {
        const auto b = static_cast<juce::uint8>(rng.nextInt(256));
        random.append(&b, 1);
    }
    juce::MemoryBlock wrongLength(good);
    // One byte near the start is changed and the rest stays as in the good state, so a refusal has
    // to come from this byte.
    static_cast<juce::uint8*>(wrongLength.getData())[7] = 0x80;

    // The last two blobs are well formed and fail only by their root name or effect id. They carry
    // a dirty flag and a preset name of their own, which would show in the Snapshot if a load took
    // over attributes before checking the element.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"random", random},
        {"wrong length", wrongLength},
        {"wrong root",
         blobOfText("<preset setup_dirty=\"1\" source_preset_name=\"Other\" core_bpm=\"60\"/>")},
        {"foreign effect",
         blobOfText("<effect id=\"SOMETHING_ELSE\" setup_dirty=\"1\" source_preset_name=\"Other\"/>")},
    };
    for (const auto& [name, blob] : cases)
    {
        for (int mode : {0, 1, 2})
        {
            // readState answers with an error text, and an empty one means success.
            EXPECT_NE(core->readState(blob.getData(), blob.getSize(), mode), "") << name << " mode " << mode;
            EXPECT_TRUE(Snapshot::of(*core) == before) << name << " mode " << mode;
        }
        // The host interface returns nothing, so here the unchanged Snapshot is the only sign of
        // the refusal.
        core->setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
        EXPECT_TRUE(Snapshot::of(*core) == before) << name;
    }
    EXPECT_EQ(core->readState(random.getData(), random.getSize(), 0), "Invalid data");
}

TEST_F(CoreStateTest, StateLargerThanTheBoundIsRefusedBeforeItIsReadAndOneAtTheBoundLoads)
{
    // The state is written with 0.9 while each round below starts from 0.4, so the offset shows
    // whether the load took place.
    core->setParameterValue(ref("offset"), 0.9f, true, nullptr);
    const auto written = stateOf(*core, PluginCore::kHostState);
    const auto element = vj::StateBlob::read(written.getData(), written.getSize(), false).element;
    ASSERT_NE(element, nullptr);

    // A state of the given size in bytes, padded with an attribute the reader ignores.
    const auto padded = [&element](size_t size)
    {
        auto copy = std::make_unique<juce::XmlElement>(*element);
        // The first write, with an empty attribute, measures everything but the padding. Each x
        // then adds one byte: if that blob had 1000 bytes and 5000 were asked for, 4000 of them
        // would be added.
        copy->setAttribute("padding", "");
        juce::MemoryBlock blob;
        vj::StateBlob::write(*copy, blob);
        copy->setAttribute("padding", juce::String::repeatedString("x", (int)(size - blob.getSize())));
        vj::StateBlob::write(*copy, blob);
        return blob;
    };

    // One byte over the bound is refused and the bound itself is accepted, so the pair pins down
    // that the limit is inclusive.
    for (const auto size : {vj::StateBlob::kMaxBytes + 1, vj::StateBlob::kMaxBytes})
    {
        core->setParameterValue(ref("offset"), 0.4f, true, nullptr);
        const auto before = Snapshot::of(*core);
        const auto blob = padded(size);
        // Confirms that the padding came out exact; a blob a few bytes off would test neither side
        // of the bound.
        ASSERT_EQ(blob.getSize(), size);

        const auto error = core->readState(blob.getData(), blob.getSize(), PluginCore::kHostState);
        if (size > vj::StateBlob::kMaxBytes)
        {
            EXPECT_EQ(error, "Invalid data (it is larger than 4 MB)");
            EXPECT_TRUE(Snapshot::of(*core) == before);
        }
        else
        {
            EXPECT_EQ(error, "");
            EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.9f);
        }
    }
}

TEST_F(CoreStateTest, EmptyAndNoDataBlobsLoadNothing)
{
    core->setParameterValue(ref("offset"), 0.4f, true, nullptr);
    const auto before = Snapshot::of(*core);
    EXPECT_EQ(core->readState(nullptr, 0, 0), "");
    // The length of 9 covers the letters without the closing zero. Both calls count as nothing to
    // load and not as errors, and the load hook does not run. The same bytes inside a preset do
    // make loadPreset fail, as a later test shows.
    EXPECT_EQ(core->readState("VJ_NODATA", 9, 0), "");
    EXPECT_TRUE(Snapshot::of(*core) == before);
    EXPECT_TRUE(core->hookModes.empty());
}

TEST_F(CoreStateTest, OlderAttributesAndUnknownTempoSourceAreRead)
{
    // The setup's own XML has none of the newer host attributes, so the name, the id and the dirty
    // flag can only come from the underscored ones added here.
    auto xml = core->getSetup()->createXml();
    xml->setAttribute("_statedirty", "1");
    xml->setAttribute("_statename", "Old name");
    xml->setAttribute("_stateId", "12");
    xml->setAttribute("bpm_source", "7");
    xml->setAttribute("core_bpm", "77.5");
    // Set to internal first, so that finding the host tempo afterwards shows that the unknown
    // source 7 falls back to it and does not just leave the old choice in place.
    core->setBpmSource(PluginCore::kInternalBpm, false);

    EXPECT_EQ(core->loadStateXml(*xml, PluginCore::kHostState), "");
    EXPECT_TRUE(core->isStateDirty());
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Old name");
    EXPECT_EQ(core->getSetup()->getSourcePresetId(), "12");
    EXPECT_EQ(core->getBpmSource(), PluginCore::kHostBpm);
    EXPECT_EQ(core->getInternalBpm(), 77.5f);
}

TEST_F(CoreStateTest, TempoThatIsNotAFiniteNumberLoadsAsTheDefaultAndWritesBack)
{
    core->setBpmSource(PluginCore::kInternalBpm, false);
    // 1e400 is beyond the largest double, about 1.8e308, so as a number it overflows to infinity
    // like the plain inf.
    for (const auto* text : {"nan", "inf", "-inf", "1e400", "-nan"})
    {
        auto xml = core->getSetup()->createXml();
        xml->setAttribute("core_bpm", text);
        xml->setAttribute("bpm_source", PluginCore::kInternalBpm);
        // Taken through text and a blob, so the value comes in by the same way as a state from a
        // host.
        const auto blob = blobOfText(xml->toString());
        EXPECT_EQ(core->readState(blob.getData(), blob.getSize(), PluginCore::kHostState), "") << text;
        EXPECT_EQ(core->getInternalBpm(), 120.0f) << text;
        // With the internal source chosen, the effective tempo follows the internal one and must
        // fall back to 120 with it.
        EXPECT_EQ(core->getBpm(), 120.0f) << text;

        // Writes the state twice, once for the pointer and once for the size. Both blocks live
        // until the read has returned, and nothing changes the core between the two.
        const auto written = vj::StateBlob::read(stateOf(*core, PluginCore::kHostState).getData(),
                                                 stateOf(*core, PluginCore::kHostState).getSize(), false);
        ASSERT_NE(written.element, nullptr);
        EXPECT_EQ(written.element->getDoubleAttribute("core_bpm"), 120.0) << text;
    }

    auto xml = core->getSetup()->createXml();
    // This fits a double but lies far beyond the largest float, about 3.4e38. The test asks only
    // for a finite tempo after the load and leaves open which one.
    xml->setAttribute("core_bpm", "1e300");
    const auto huge = blobOfText(xml->toString());
    EXPECT_EQ(core->readState(huge.getData(), huge.getSize(), PluginCore::kHostState), "");
    EXPECT_TRUE(std::isfinite(core->getInternalBpm()));
}

TEST_F(CoreStateTest, UndoAndRedoMoveThroughSnapshotsAndMarkTheStateDirty)
{
    EXPECT_FALSE(core->canUndo());
    // With only the default entry in the history there is nothing to go back to, so the call
    // leaves the index at 0.
    core->undo();
    EXPECT_EQ(core->getUndoIndex(), 0);

    core->setParameterValue(ref("offset"), 0.2f, true, nullptr);
    core->pushUndoState("first", true);
    core->setParameterValue(ref("offset"), 0.6f, true, nullptr);
    core->pushUndoState("second", true);
    // Cleared so that the flag seen after the undo can only come from the undo itself.
    core->setStateDirty(false, true);

    // The history is Default state, first with 0.2 and second with 0.6. Undo steps back to first,
    // redo goes forward to second, and neither removes an entry.
    core->undo();
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.2f);
    EXPECT_TRUE(core->isStateDirty());
    EXPECT_TRUE(core->canRedo());
    core->redo();
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.6f);
    EXPECT_EQ(core->getUndoEntryNames().size(), 3);

    core->undo();
    // Pushed while standing on first, so second is cut off and can no longer be redone; third
    // takes its place.
    core->pushUndoState("third", true);
    EXPECT_FALSE(core->canRedo());
    EXPECT_EQ(core->getUndoEntryNames(), juce::StringArray({"Default state", "first", "third"}));
}

TEST_F(CoreStateTest, GestureMakesOneUndoEntryNamedWithTheLabel)
{
    // A change outside a gesture adds no entry; the one counted next is the default state.
    core->setParameterValue(ref("offset"), 0.1f, true, nullptr);
    EXPECT_EQ(core->getUndoEntryNames().size(), 1);

    core->beginParameterGesture(ref("offset"), true);
    core->setParameterValue(ref("offset"), 0.2f, true, nullptr);
    core->setParameterValue(ref("offset"), 0.3f, true, nullptr);
    core->endParameterGesture(ref("offset"), true);
    core->beginParameterGesture(ref("ratio"), true);
    // The gesture on ratio changes nothing between its begin and end and still adds its entry,
    // while the two changes of offset share one.
    core->endParameterGesture(ref("ratio"), true);
    EXPECT_EQ(core->getUndoEntryNames(), juce::StringArray({"Default state", "Offset", "Ratio"}));

    auto& quiet = makeCore(TestCore::testSettings().withoutUndoRecording());
    quiet.beginParameterGesture(ref("offset"), true);
    quiet.setParameterValue(ref("offset"), 0.2f, true, nullptr);
    quiet.endParameterGesture(ref("offset"), true);
    EXPECT_EQ(quiet.getUndoEntryNames().size(), 1);
}

// Gives each test a path in the temporary folder with nothing there yet; the test itself puts a
// file, a pipe or a directory at it. file() names the same path at each call.
class StateFileTest : public CoreStateTest
{
protected:
    juce::File file() const { return folder.getFile(); }
    void TearDown() override
    {
        // Recursive because a test may leave a directory at the path.
        file().deleteRecursively();
        CoreStateTest::TearDown();
    }
    juce::TemporaryFile folder;
};

TEST_F(StateFileTest, UnusableFilesGiveTheirErrorTexts)
{
    const auto path = file().getFullPathName();
    // The cases run one after another on the same path, and each leaves or clears it for the next:
    // missing, empty, one byte too large, a pipe and at last a directory.
    EXPECT_EQ(core->loadStateFromFile(file(), "1"),
              "Cannot load from \"" + path + "\" because it does not exist");
    ASSERT_TRUE(file().create());
    EXPECT_EQ(core->loadStateFromFile(file(), "1"), "Cannot load from \"" + path + "\" because it is empty");
    ASSERT_TRUE(file().replaceWithText(juce::String::repeatedString("x", (int)vj::StateBlob::kMaxBytes + 1)));
    EXPECT_EQ(core->loadStateFromFile(file(), "1"),
              "Cannot load from \"" + path + "\" because it is larger than 4 MB");
    file().deleteFile();
    {
        const NamedPipe pipe(file());
        ASSERT_TRUE(pipe.wasCreated());
        juce::String error;
        // Opening a pipe for reading normally waits for a writer, and there is none here. The time
        // limit turns such a wait into a failed check.
        EXPECT_TRUE(pipe.returnsWithin(10000, [&] { error = core->loadStateFromFile(file(), "1"); }));
        EXPECT_EQ(error, "Cannot load from \"" + path + "\" because it is not a regular file");
        // The path has to be free again before the directory can be created there.
        file().deleteFile();
    }
    ASSERT_TRUE(file().createDirectory());
    EXPECT_EQ(core->loadStateFromFile(file(), "1"),
              "Cannot load from \"" + path + "\" because it is a directory");
}

TEST_F(StateFileTest, UnreadableStateInAFileIsAnErrorAndKeepsTheCurrentState)
{
    core->setParameterValue(ref("offset"), 0.4f, true, nullptr);
    const auto before = Snapshot::of(*core);
    // The file exists, is not empty and is small, so it gets past the checks of the file and fails
    // only when its content is read as a state.
    ASSERT_TRUE(file().replaceWithText("VC2!garbage that is no state"));
    EXPECT_NE(core->loadStateFromFile(file(), "5"), "");
    EXPECT_TRUE(Snapshot::of(*core) == before);
    // A good file gives the setup this name, so it must not appear after a failed load.
    EXPECT_NE(core->getSetup()->getSourcePresetName(), "Initial Preset");
}

TEST_F(StateFileTest, GoodFileLoadsAsTheInitialPreset)
{
    core->setParameterValue(ref("offset"), 0.3f, true, nullptr);
    const auto blob = stateOf(*core, PluginCore::kPresetState);
    ASSERT_TRUE(file().replaceWithData(blob.getData(), blob.getSize()));
    core->setParameterValue(ref("offset"), 0.9f, true, nullptr);
    ASSERT_TRUE(core->isStateDirty());

    EXPECT_EQ(core->loadStateFromFile(file(), "5"), "");
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.3f);
    EXPECT_FALSE(core->isStateDirty());
    // The name is the same for any file loaded this way, while the id is the one passed in.
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Initial Preset");
    EXPECT_EQ(core->getSetup()->getSourcePresetId(), "5");
    EXPECT_EQ(core->getUndoEntryNames(), juce::StringArray("Initial Preset"));
}

TEST_F(CoreStateTest, PresetsStoreAndLoadThroughAPresetManager)
{
    juce::TemporaryFile db(".db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(db.getFile()));
    vj::PresetManager manager("Tavi Vantor", 0, db.getFile());
    ASSERT_TRUE(manager.open(true));
    ASSERT_TRUE(manager.insertBank(0, "Bank One", {}));
    ASSERT_TRUE(manager.insertEmptyPreset(0, 0));
    ASSERT_TRUE(manager.insertEmptyPreset(0, 1));

    core->setParameterValue(ref("offset"), 0.35f, true, nullptr);
    // Stored while on and switched off before the load, so a preset that carried bypass would turn
    // it on again.
    core->setParameterBool(ref("bypass"), true, true, nullptr);
    ASSERT_TRUE(core->storeStateInPreset(manager, 0, 0, "Stored"));
    EXPECT_FALSE(core->isStateDirty());
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "Stored");
    EXPECT_EQ(manager.getPresetName(0, 0), "Stored");

    core->setParameterValue(ref("offset"), 0.8f, true, nullptr);
    core->setParameterBool(ref("bypass"), false, true, nullptr);
    EXPECT_EQ(core->loadPreset(manager, 0, 0), "");
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.35f);
    EXPECT_FALSE(core->getParameterBool(ref("bypass"))); // excluded from presets: untouched
    EXPECT_EQ(core->getSetup()->getSourceBankName(), "Bank One");
    EXPECT_EQ(core->getSetup()->getSourcePresetId(), juce::String(manager.getPresetId(0, 0)));
    EXPECT_EQ(core->getUndoEntryNames(), juce::StringArray("Stored"));

    // An empty slot loads a fresh default setup.
    EXPECT_EQ(core->loadPreset(manager, 0, 1), "");
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.0f);
    manager.close(false);
}

TEST_F(CoreStateTest, PresetWhoseContentYieldsNoStateFailsToLoadAndChangesNothing)
{
    juce::TemporaryFile db(".db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(db.getFile()));
    vj::PresetManager manager("Tavi Vantor", 0, db.getFile());
    ASSERT_TRUE(manager.open(true));
    ASSERT_TRUE(manager.insertBank(0, "Bank One", {}));
    // All three slots first get a good state, and each is then spoiled in its own way: the no-data
    // mark in 0, empty content in 1 and a missing content row in 2.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(manager.insertEmptyPreset(0, i));
        ASSERT_TRUE(core->storeStateInPreset(manager, 0, i, "Preset " + juce::String(i)));
    }
    ASSERT_TRUE(manager.setPresetContent(0, 0, juce::MemoryBlock("VJ_NODATA", 9)));
    // Empty content written this way is an error on loading, unlike a slot made by
    // insertEmptyPreset and never written, which loads the defaults in the test above.
    ASSERT_TRUE(manager.setPresetContent(0, 1, juce::MemoryBlock()));
    // Gives the core a value, a name, a dirty flag and an undo entry of its own, so that any part
    // replaced by a failed load would show.
    core->setParameterValue(ref("offset"), 0.6f, true, nullptr);
    core->setSourcePreset("B", "Kept", "7");
    core->setStateDirty(true, true);
    core->pushUndoState("edit", true);
    const auto before = Snapshot::of(*core);

    for (int i = 0; i < 3; ++i)
    {
        if (i == 2)
        {
            // Another process removed the content row the cache still names.
            sqlite3* raw = nullptr;
            // A second connection changes the database behind the manager's back, so its cache
            // does not learn of the removed row.
            ASSERT_EQ(sqlite3_open(db.getFile().getFullPathName().toRawUTF8(), &raw), SQLITE_OK);
            const auto id = juce::String(manager.getPresetId(0, 2));
            // Looks up the content id through the preset id and deletes only the content, so the
            // preset itself stays listed.
            const auto sql = "DELETE FROM presetcontents WHERE contentid = "
                             "(SELECT contentid FROM presets WHERE presetid = " +
                             id + ")";
            EXPECT_EQ(sqlite3_exec(raw, sql.toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        }

        const auto error = core->loadPreset(manager, 0, i);
        EXPECT_NE(error, "") << i;
        EXPECT_EQ(error.contains("Another program"), i == 2) << i;
        EXPECT_TRUE(Snapshot::of(*core) == before) << i;
        // The Snapshot holds the preset name but not the bank name, so that is checked on its own.
        EXPECT_EQ(core->getSetup()->getSourceBankName(), "B") << i;
    }
    manager.close(false);
}

TEST_F(CoreStateTest, StoringIntoAPresetIsOneChangeThatLeavesTheSlotAsItWasWhenItFails)
{
    juce::TemporaryFile db(".db");
    ASSERT_TRUE(vj::PresetManager::createDatabase(db.getFile()));
    vj::PresetManager manager("Tavi Vantor", 0, db.getFile());
    ASSERT_TRUE(manager.open(true));
    ASSERT_TRUE(manager.insertBank(0, "Bank One", {}));
    ASSERT_TRUE(manager.insertEmptyPreset(0, 0));
    core->setParameterValue(ref("offset"), 0.25f, true, nullptr);
    ASSERT_TRUE(core->storeStateInPreset(manager, 0, 0, "Old"));
    // Neither the content nor the name, so it shows later that storing leaves the other fields of
    // the slot alone.
    ASSERT_TRUE(manager.setPresetFlag(0, 0, 5));
    juce::MemoryBlock old;
    ASSERT_TRUE(manager.getPresetContent(0, 0, old));

    // Another process holds a lock on the name, say: the name cannot be written.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.getFile().getFullPathName().toRawUTF8(), &raw), SQLITE_OK);
    // Makes each update of a preset name fail while the content, which is in another table, can
    // still be written. Unless both are one change, the new content could end up under the old
    // name.
    const char* refuseNames =
        "CREATE TRIGGER t BEFORE UPDATE OF name ON presets BEGIN SELECT RAISE(ABORT, 'refused'); END";
    EXPECT_EQ(sqlite3_exec(raw, refuseNames, nullptr, nullptr, nullptr), SQLITE_OK);

    core->setParameterValue(ref("offset"), 0.75f, true, nullptr);
    core->setStateDirty(true, true);
    EXPECT_FALSE(core->storeStateInPreset(manager, 0, 0, "New"));
    EXPECT_TRUE(manager.getLastError().contains("refused")) << manager.getLastError();
    // Nothing was stored, so the core must go on reporting unsaved changes.
    EXPECT_TRUE(core->isStateDirty());
    juce::MemoryBlock kept;
    ASSERT_TRUE(manager.getPresetContent(0, 0, kept));
    EXPECT_EQ(kept, old) << "the old content stays with the old name";
    EXPECT_EQ(manager.getPresetName(0, 0), "Old");

    EXPECT_EQ(sqlite3_exec(raw, "DROP TRIGGER t", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the second attempt, so that just the manager's connection is left to write.
    sqlite3_close(raw);
    ASSERT_TRUE(core->storeStateInPreset(manager, 0, 0, "New"));
    EXPECT_EQ(manager.getPresetName(0, 0), "New");
    EXPECT_EQ(manager.getPresetFlag(0, 0), 5) << "the flag stays";
    EXPECT_EQ(core->getSetup()->getSourcePresetName(), "New");

    // A new preset is inserted with its content and name at once.
    ASSERT_TRUE(core->storeStateInNewPreset(manager, 0, 1, "Second"));
    EXPECT_EQ(manager.getPresetName(0, 1), "Second");
    EXPECT_EQ(core->getSetup()->getSourcePresetId(), juce::String(manager.getPresetId(0, 1)));
    manager.close(false);
}

TEST_F(CoreStateTest, LoadingIntoANewSetupSwapsItThroughTheMixer)
{
    // With this set, a load builds a new setup and swaps it in, where otherwise the current one is
    // changed in place.
    core->disableInPlaceStateLoading();
    core->setParameterValue(ref("offset"), 0.3f, true, nullptr);
    const auto blob = stateOf(*core, PluginCore::kPresetState);
    core->setParameterValue(ref("offset"), 0.7f, true, nullptr);
    // Kept only to compare addresses. It is not dereferenced after the load, as the old setup may
    // be gone by then.
    auto* before = core->getSetup();

    EXPECT_EQ(core->readState(blob.getData(), blob.getSize(), PluginCore::kPresetState), "");
    EXPECT_NE(core->getSetup(), before);
    EXPECT_FLOAT_EQ(core->getParameterValue(ref("offset")), 0.3f);
    // The new setup has to be prepared with the rate from SetUp as part of the swap, since no
    // second prepareToPlay follows.
    EXPECT_EQ(core->engine().preparedRate, 48000.0f);
}

} // namespace
