/*
 * Tests the editor window with a small content of three widgets bound to parameters: its size and
 * zoom, its updates on a state load, and what it tells the user about preset databases. EditorCore
 * builds the content when createEditor() runs and keeps a pointer to the reporter that records the
 * messages. The database tests put files in place first, then create the core, which opens them,
 * and then the editor. Start-up work is posted, so tests flush the message queue before they look
 * at its results. The editor is destroyed before its core, and the core before the files are
 * removed.
 */
#include "GuiTestSupport.h"

#include "vj/core/PluginEditorComponent.h"
#include "vj/core/base/Folders.h"
#include "vj/gui/ParameterComboCarer.h"
#include "vj/gui/ParameterSliderCarer.h"
#include "vj/gui/ParameterSwitchCarer.h"
#include "vj/gui/PluginSimpleEditorContent.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/RichTextButton.h"
#include "vj/presets/PresetTestSupport.h"

#include <sqlite3.h>

namespace vj::test
{
namespace
{

// Keeps problems and file reveals in lists in place of showing them, so a test can read them
// without a dialog.
struct RecordingReporter : PresetProblemReporter
{
    struct Shown
    {
        juce::String title, message;
    };
    void showProblem(const juce::String& title, const juce::String& message) override
    {
        shown.push_back({title, message});
    }
    void revealFile(const juce::File& file) override { revealed.push_back(file); }

    std::vector<Shown> shown;
    std::vector<juce::File> revealed;
};

/** An editor content for the widget test core: a knob, a switch and a combo box, each with its
    carer, 600 by 400 pixels. */
class TestContent : public juce::Component, public PluginSimpleEditorContent
{
public:
    // reporterOut receives a plain pointer taken before the recorder is moved into the content.
    // The content owns the recorder, so the pointer is good only while the content lives.
    TestContent(PluginCore& core, const Options& options, RecordingReporter*& reporterOut)
        : PluginSimpleEditorContent(&core, options), knob("threshold", ProSlider::Options()),
          power("power", switchOptions()), ratio("ratio"), knobCarer(core, ref("threshold"), knob),
          powerCarer(core, ref("power"), power), ratioCarer(core, ref("ratio"), ratio)
    {
        auto recorder = std::make_unique<RecordingReporter>();
        reporterOut = recorder.get();
        setProblemReporter(std::move(recorder));
        for (auto* c : std::initializer_list<juce::Component*>{&knob, &power, &ratio})
            addAndMakeVisible(c);
        knob.setBounds(20, 20, 80, 80);
        power.setBounds(120, 20, 60, 24);
        ratio.setBounds(200, 20, 100, 24);
        // Brings each widget to its parameter's current value before the window is first shown.
        knobCarer.refresh();
        powerCarer.refresh();
        ratioCarer.refresh();
        setSize(600, 400);
    }

    // Static because it is called in the initialiser list, while the object is still being built.
    static RichTextButton::Options switchOptions()
    {
        RichTextButton::Options options;
        options.clickingTogglesState = true;
        return options;
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkslategrey); }
    void startUpCompleted() override { ++startUps; }
    void updateAfterStateLoad() override { ++stateLoads; }

    ProSlider knob;
    RichTextButton power;
    juce::ComboBox ratio;
    // Declared after the widgets they refer to: they are constructed later and destroyed earlier.
    ParameterSliderCarer knobCarer;
    ParameterSwitchCarer powerCarer;
    ParameterComboCarer ratioCarer;
    int startUps = 0;
    int stateLoads = 0;
};

class EditorCore : public GuiCore
{
public:
    juce::Component* createEditorContent() override { return new TestContent(*this, options, reporter); }

    // Read when the content is created, so a test must change them before it calls createEditor().
    PluginSimpleEditorContent::Options options;
    // Null until an editor is created, and no longer valid once that editor is gone.
    RecordingReporter* reporter = nullptr;
};

// Has to be the path the core opens, since tests prepare the file here before the core exists.
juce::File userDatabase()
{
    return getUserApplicationDataRoot()
        .getChildFile("Vireon")
        .getChildFile("Tavi Vantor")
        .getChildFile("presets.db");
}

juce::File factoryDatabase()
{
    return getCommonApplicationDataRoot()
        .getChildFile("Vireon")
        .getChildFile("Tavi Vantor")
        .getChildFile("factory-presets.db");
}

// Starts and ends each test without preset databases. TearDown() releases the core first and runs
// pending messages; the shared PluginResources must be gone by then, otherwise the next test would
// inherit its open databases.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override { removeDatabases(); }
    void TearDown() override
    {
        core.reset();
        flushMessages();
        EXPECT_EQ(PluginResources::getInstance(), nullptr);
        removeDatabases();
    }

    static void removeDatabases()
    {
        // The pattern takes in neighbours of the database as well: *presets.db* also matches
        // malformed_presets.db and SQLite's presets.db-journal.
        for (const auto& file : {userDatabase(), factoryDatabase()})
            for (const auto& f : file.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                                          "*" + file.getFileName() + "*"))
                f.deleteFile();
    }

    EditorCore& makeEditorCore()
    {
        // The new core is built before the assignment releases an old one. Tests that loop
        // therefore reset core at the end of each round, so that two never share the resources.
        core = std::make_unique<EditorCore>();
        return *core;
    }

    std::unique_ptr<EditorCore> core;
};

TEST_F(EditorTest, TheWindowShowsTheContentAtItsZoomAndTheContentFollowsTheCore)
{
    auto& c = makeEditorCore();
    std::unique_ptr<juce::AudioProcessorEditor> editor(c.createEditor());
    auto& window = dynamic_cast<PluginEditorComponent&>(*editor);
    auto& content = dynamic_cast<TestContent&>(*window.getContent());
    editor->setTopLeftPosition(50, 50);
    editor->addToDesktop(0);
    editor->setVisible(true);
    EXPECT_EQ(editor->getBounds().getWidth(), 600);
    EXPECT_EQ(editor->getHeight(), 400);

    // The window follows the zoom: 600 x 1.5 = 900 and 400 x 1.5 = 600.
    content.setTransform(juce::AffineTransform::scale(1.5f));
    EXPECT_EQ(editor->getWidth(), 900);
    EXPECT_EQ(editor->getHeight(), 600);

    // The other way round, the content gets the window size divided by the zoom: 450 / 1.5 = 300
    // and 300 / 1.5 = 200.
    editor->setSize(450, 300);
    EXPECT_EQ(content.getWidth(), 300);
    EXPECT_EQ(content.getHeight(), 200);
    EXPECT_EQ(editor->getWidth(), 450) << "the window keeps the size it was given";

    // Changes in quick succession resize the window once, after they settle (below).
    content.setTransform({});
    content.setSize(640, 480);
    EXPECT_EQ(editor->getWidth(), 450);

    // A state load moves every bound widget.
    const auto saved = c.createStateXml(PluginCore::kHostState);
    c.setParameterNormalised(ref("threshold"), 0.9f, true);
    c.setParameterBool(ref("power"), false, true, nullptr);
    c.setParameterIndex(ref("ratio"), 2, nullptr);
    // The value passes through a float, so it is compared with 0.9f; the double 0.9 differs by
    // more than the comparison allows.
    ASSERT_DOUBLE_EQ(content.knob.getValue(), 0.9f);
    ASSERT_EQ(content.ratio.getSelectedItemIndex(), 2);
    EXPECT_EQ(c.loadStateXml(*saved, PluginCore::kHostState), juce::String());
    EXPECT_DOUBLE_EQ(content.knob.getValue(), 0.5);
    EXPECT_TRUE(content.power.getToggleState());
    EXPECT_EQ(content.ratio.getSelectedItemIndex(), 0);
    EXPECT_EQ(content.stateLoads, 1);

    // The start-up actions run once, after the content is complete.
    EXPECT_EQ(content.startUps, 0);
    // The start-up actions wait in the message queue; nothing before this line has run it.
    flushMessages();
    EXPECT_EQ(content.startUps, 1);

    // Runs the message loop 100 ms past the settle time, so the delayed resize to 640 by 480
    // happens within the call.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(PluginEditorComponent::kSettleMs + 100);
    EXPECT_EQ(editor->getWidth(), 640);
    EXPECT_EQ(editor->getHeight(), 480);

    const auto snapshot = editor->createComponentSnapshot(editor->getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out(juce::File::getCurrentWorkingDirectory().getChildFile("editor-window.png"));
    // The picture is for looking at only; where the file cannot be opened, the test goes on
    // without it.
    if (out.openedOk())
    {
        // A FileOutputStream on an existing file starts at its end, so an older picture has to be
        // cut off first.
        out.setPosition(0);
        out.truncate();
        png.writeImageToStream(snapshot, out);
    }
    editor.reset();
}

TEST_F(EditorTest, OpeningTheEditorClosesModalComponents)
{
    auto& c = makeEditorCore();
    juce::Component modal;
    modal.setSize(10, 10);
    // Modal without taking the keyboard focus. Creating the editor must end this state, although
    // the component itself lives on to the end of the test.
    modal.enterModalState(false);
    ASSERT_EQ(juce::Component::getCurrentlyModalComponent(), &modal);
    std::unique_ptr<juce::AudioProcessorEditor> editor(c.createEditor());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    editor.reset();
    flushMessages();
}

// Both cases leave the core with a database it cannot open. Only the damaged one may be renamed; a
// locked one is intact and must keep its name and content.
TEST_F(EditorTest, AUserDatabaseIsMovedAsideOnlyWhenSQLiteFindsItDamaged)
{
    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> prepare;
        bool moved;
    };
    // Filled by the second case through the reference capture, and kept open while the core and
    // editor try the file.
    sqlite3* lockHolder = nullptr;
    const Case cases[] = {
        {"not a database",
         [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("garbage!", 512)); }, true},
        {"locked by another process",
         [&](const juce::File& f)
         {
             ASSERT_TRUE(PresetManager::createDatabase(f));
             ASSERT_EQ(sqlite3_open(f.getFullPathName().toRawUTF8(), &lockHolder), SQLITE_OK);
             // BEGIN EXCLUSIVE takes the lock at once and not at the first write, so other
             // connections are refused from here on. A second connection in this process is enough
             // to play the other program.
             ASSERT_EQ(sqlite3_exec(lockHolder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        removeDatabases();
        ASSERT_TRUE(userDatabase().getParentDirectory().createDirectory());
        c.prepare(userDatabase());
        const auto before = userDatabase().loadFileAsString();

        auto& editorCore = makeEditorCore();
        // Makes sure that the prepared file really failed to open; otherwise the checks below
        // would prove nothing.
        ASSERT_FALSE(PluginResources::getInstance()->getPresetManager()->isOpen());
        std::unique_ptr<juce::AudioProcessorEditor> editor(editorCore.createEditor());
        flushMessages();
        const auto moved = userDatabase().getSiblingFile("malformed_presets.db");
        EXPECT_EQ(moved.existsAsFile(), c.moved);
        // Moved means renamed: the old name must be free in the one case and still in use in the
        // other.
        EXPECT_EQ(userDatabase().existsAsFile(), !c.moved);
        if (!c.moved)
        {
            EXPECT_EQ(userDatabase().loadFileAsString(), before) << "the user's file is left alone";
        }
        // The alert is shown once per process; when it is, it names a moved file only after a move.
        for (const auto& shown : editorCore.reporter->shown)
        {
            if (shown.message.startsWith("The database of presets"))
            {
                EXPECT_EQ(shown.message.contains("malformed_"), c.moved) << shown.message;
            }
        }

        editor.reset();
        if (lockHolder != nullptr)
        {
            // Releases the lock before the next round or TearDown() deletes the file.
            sqlite3_close(lockHolder);
            lockHolder = nullptr;
        }
        core.reset();
        flushMessages();
    }
}

TEST_F(EditorTest, NewFactoryBanksAreAnnouncedOnlyForAnExistingUserDatabase)
{
    // Taken from the default settings, so that the databases made here have the same bank size as
    // the ones the core expects.
    const int slotsPerBank = PluginResources::Settings().presetsPerBank;
    {
        // The block closes this manager before a core opens the same file.
        PresetManager factory(kProduct, slotsPerBank, factoryDatabase());
        ASSERT_TRUE(factoryDatabase().getParentDirectory().createDirectory());
        ASSERT_TRUE(PresetManager::createDatabase(factoryDatabase()));
        ASSERT_TRUE(factory.open(true));
        addBanks(factory, {"Drums", "Bass", "Voice"});
    }
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> userBanks;
        bool announced;
    };
    for (const auto& c :
         {Case{"a brand-new user database", {}, false}, Case{"one with banks", {"Mine"}, true}})
    {
        SCOPED_TRACE(c.name);
        // Only the user's file is renewed; the three factory banks serve both rounds.
        userDatabase().deleteFile();
        {
            ASSERT_TRUE(userDatabase().getParentDirectory().createDirectory());
            ASSERT_TRUE(PresetManager::createDatabase(userDatabase()));
            PresetManager user(kProduct, slotsPerBank, userDatabase());
            ASSERT_TRUE(user.open(true));
            addBanks(user, c.userBanks);
        }

        auto& editorCore = makeEditorCore();
        // Set between the core and the editor, because the content takes its options when it is
        // created.
        editorCore.options.mergeNewFactoryBanks = true;
        std::unique_ptr<juce::AudioProcessorEditor> editor(editorCore.createEditor());
        auto& content =
            dynamic_cast<TestContent&>(*dynamic_cast<PluginEditorComponent&>(*editor).getContent());
        // The merge is done by the time createEditor() returns: 0 + 3 = 3 banks in the new
        // database, 1 + 3 = 4 in the one with a bank of its own. Both rounds merge; they differ
        // only in the message.
        EXPECT_EQ(PluginResources::getInstance()->getPresetManager()->getNumBanks(),
                  static_cast<int>(c.userBanks.size()) + 3);
        flushMessages();
        EXPECT_EQ(content.getMergedBankCount(), 0);

        std::vector<juce::String> messages;
        // Other problems may be reported as well, so messages are picked by title.
        for (const auto& shown : editorCore.reporter->shown)
            if (shown.title == "New banks added!")
                messages.push_back(shown.message);
        const std::vector<juce::String> expected{
            "3 new factory banks have been found and\nhave been added at the bottom of your bank list"};
        // Comparing whole lists also catches an announcement made twice.
        EXPECT_EQ(messages, c.announced ? expected : std::vector<juce::String>{});
        editor.reset();
        core.reset();
        flushMessages();
    }
}

} // namespace
} // namespace vj::test
