/*
 * Checks scribbles, the notes lying over the editor, by comparing two sides that share an id: the
 * record in the core's setup and the component in the editor's scribble layer. Some tests change
 * the record and read the component; others drag, double-click or use the menu of the component
 * and read the record. Text dialogs take their answers from a queue, which must be filled before
 * the step that opens one. Further tests carry notes to another instance through the host state
 * and draw them from incomplete tape images.
 */
#include "EditorTestSupport.h"
#include "Tavis/TavisScribbleLayer.h"
#include "vj/gui/ScriptedDialogs.h"
#include "vj/gui/box/BoxTestHelpers.h"

namespace
{
using editor_test::EditorTest;
using editor_test::runFor;
using editor_test::runUntil;

class ScribbleTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // An ASSERT that fails in the base SetUp() only returns from that function, so this stops
        // here before core or the preferences are used.
        ASSERT_FALSE(HasFatalFailure());
        preferences().setValue(TavisResources::kShowScribbles, true, false, true);
        // Loops over a copy, because removing a scribble changes the list of ids.
        for (const int id : juce::Array<int>(core->getTavisSetup().getScribbleIds()))
            core->removeScribble(id);
    }

    void TearDown() override
    {
        // An open menu belongs to a note, so it is dismissed, and the message loop run, before the
        // base class destroys the editor.
        juce::PopupMenu::dismissAllActiveMenus();
        runFor(20);
        EditorTest::TearDown();
    }

    const Scribble& record(int id) const { return *core->getTavisSetup().getScribbles().at(id); }

    // Look the component up again after adding a scribble: that rebuilds the notes, and a
    // reference taken earlier would dangle. An unknown id makes at() throw.
    TavisScribbleComponent& note(int id)
    {
        return *editor->getScribbleLayer().getScribbleComponents().at(id);
    }

    juce::Component& handleOf(int id)
    {
        for (auto* child : note(id).getChildren())
            if (child->getName() == "resizer")
                return *child;
        // The function has to return a reference, so after recording the failure it falls back to
        // the note itself.
        ADD_FAILURE() << "no resize handle";
        return note(id);
    }

    // Moves in ten equal steps, so an offset of (40, 20) arrives as steps of (4, 2), and releases
    // at the end point. The second added afterwards keeps the next press from completing a double
    // click.
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        send(from, juce::ModifierKeys::leftButtonModifier);
        for (int i = 1; i <= 10; ++i)
            send(from + (to - from) * ((float)i / 10.0f), juce::ModifierKeys::leftButtonModifier);
        send(to, 0);
        time += 1000;
    }

    // Submenus are searched too, and null means that no item has the text. The result points into
    // the menu, so it is valid only as long as the menu lives; a temporary menu lasts until the
    // end of the calling statement.
    static juce::PopupMenu::Item* findItem(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // A test pushes one answer for each text dialog it is going to open, with nullopt standing for
    // Cancel. The requests are recorded, so their title, length limit and parent can be checked.
    vj::test::ScriptedDialogs dialogs;
};

TEST_F(ScribbleTest, ANoteFollowsItsRecordAndThePreferenceShowsOrHidesItWithoutRebuilding)
{
    const int id = core->addScribble("Remember", {400, 250}, 29.5f);
    auto* component = &note(id);
    EXPECT_EQ(component->getName(), "scribble" + juce::String(id));
    EXPECT_TRUE(component->isVisible());
    // A record's position is the centre of the note and not its top left corner.
    EXPECT_EQ(component->getBounds().getCentre(), juce::Point<int>(400, 250));
    EXPECT_EQ(component->getHeight(), 30) << "the tape scaled to 29.5 pixels, rounded up";

    preferences().setValue(TavisResources::kShowScribbles, false, false, true);
    EXPECT_FALSE(component->isVisible());
    preferences().setValue(TavisResources::kShowScribbles, true, false, true);
    // The same address shows that the note was hidden and shown again, not deleted and rebuilt.
    EXPECT_EQ(&note(id), component);
    EXPECT_TRUE(component->isVisible());

    core->setScribbleHeight(id, 0.0f);
    EXPECT_EQ(component->getHeight(), 17) << "a height below the range draws at the smallest size";
}

TEST_F(ScribbleTest, DraggingMovesTheNoteWithinTheContentArea)
{
    const int id = core->addScribble("Drag me", {300, 200}, 29.5f);
    const auto start = hitPointOf(note(id));
    drag(start, start + juce::Point<float>(40.0f, 20.0f));
    // At 100% zoom a mouse pixel is an editor pixel: 300 + 40 = 340 and 200 + 20 = 220.
    EXPECT_EQ(record(id).position, juce::Point<int>(340, 220));
    EXPECT_EQ(note(id).getBounds().getCentre(), juce::Point<int>(340, 220));

    const auto area = editor->getContentArea();
    // Far beyond the edge, the note has to stop with its right side on the border of the content
    // area.
    drag(hitPointOf(note(id)), hitPointOf(note(id)) + juce::Point<float>(5000.0f, 0.0f));
    EXPECT_EQ(note(id).getRight(), area.getRight());
}

TEST_F(ScribbleTest, TheCornerHandleResizesTheNoteWithinItsLimits)
{
    const int id = core->addScribble("Resize me", {300, 200}, 29.5f);
    const auto corner = at(handleOf(id), handleOf(id).getLocalBounds().getCentre());
    drag(corner, corner + juce::Point<float>(0.0f, 6.0f));
    EXPECT_GT(record(id).height, 29.5f);
    EXPECT_LE(record(id).height, 42.0f);

    // Pulling far to the right alone reaches the upper limit of 42, and pulling far up and left
    // reaches the lower limit of 17.
    for (const auto& [offset, expected] : {std::pair{juce::Point<float>(3000.0f, 0.0f), 42.0f},
                                           std::pair{juce::Point<float>(-3000.0f, -3000.0f), 17.0f}})
    {
        // The handle has moved with the previous resize, so its position is taken afresh for each
        // drag.
        const auto from = at(handleOf(id), handleOf(id).getLocalBounds().getCentre());
        drag(from, from + offset);
        EXPECT_FLOAT_EQ(record(id).height, expected);
    }
}

TEST_F(ScribbleTest, ADoubleClickEditsTheTextTrimmedAndCutTo32Characters)
{
    const int id = core->addScribble("Old", {300, 200}, 29.5f);
    // Queued before the double click, because the dialog asks for its answer while the events and
    // the message loop run.
    dialogs.texts.push_back(juce::String("  Hello there  "));
    const auto p = hitPointOf(note(id));
    // Two presses 20 ms apart on either side of a release make the double click. The click()
    // helper would not do, since it puts a second between clicks.
    send(p, juce::ModifierKeys::leftButtonModifier);
    send(p, 0);
    send(p, juce::ModifierKeys::leftButtonModifier);
    send(p, 0);
    runFor(20);

    ASSERT_EQ(dialogs.textRequests.size(), 1u);
    EXPECT_EQ(dialogs.textRequests[0].title, "Scribble Text");
    EXPECT_EQ(dialogs.textRequests[0].maxLength, 32);
    EXPECT_EQ(dialogs.textRequests[0].associatedComponent, editor) << "over the editor, as every dialog";
    EXPECT_EQ(record(id).text, "Hello there");
    EXPECT_EQ(note(id).getText(), "Hello there");

    // 40 digits go in and the first 32 remain: three full runs of 0 to 9, then 01.
    dialogs.texts.push_back(juce::String("0123456789012345678901234567890123456789"));
    note(id).editText();
    EXPECT_EQ(record(id).text, "01234567890123456789012345678901");

    dialogs.texts.push_back(std::nullopt);
    note(id).editText();
    EXPECT_EQ(record(id).text, "01234567890123456789012345678901") << "Cancel keeps the text";
}

TEST_F(ScribbleTest, TheMenuSetsTheSizeDuplicatesAndDeletes)
{
    const int id = core->addScribble("Twice", {400, 250}, 29.5f);

    // A right-button release opens the menu.
    const auto p = hitPointOf(note(id));
    send(p, juce::ModifierKeys::rightButtonModifier);
    send(p, 0);
    // An open popup menu is a modal component, which is how its appearance is detected without
    // knowing its class.
    EXPECT_TRUE(runUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 1000));
    juce::PopupMenu::dismissAllActiveMenus();
    runFor(20);

    // The five sizes divide the range from 17 to 42 evenly, in steps of 25 / 4 = 6.25.
    for (const auto& [text, height] :
         {std::pair{"Tiny", 17.0f}, std::pair{"Small", 23.25f}, std::pair{"Normal", 29.5f},
          std::pair{"Big", 35.75f}, std::pair{"Huge", 42.0f}})
    {
        // The item's action is called directly, so the result does not depend on where the menu
        // would appear on screen.
        findItem(note(id).createMenu(), text)->action();
        EXPECT_FLOAT_EQ(record(id).height, height) << text;
    }

    // The loop above ended at 42, so the height is put back to one that the copy can be compared
    // with.
    core->setScribbleHeight(id, 29.5f);
    const auto centre = note(id).getBounds().getCentre();
    findItem(note(id).createMenu(), "Duplicate")->action();
    const auto& ids = core->getTavisSetup().getScribbleIds();
    ASSERT_EQ(ids.size(), 2);
    const int copy = ids[1];
    EXPECT_NE(copy, id);
    EXPECT_EQ(record(copy).text, "Twice");
    EXPECT_FLOAT_EQ(record(copy).height, 29.5f);
    // The copy lies 5 pixels to the right and below, so that it does not hide the original
    // completely.
    EXPECT_EQ(record(copy).position, centre + juce::Point<int>(5, 5));
    EXPECT_EQ(editor->getScribbleLayer().getScribbleComponents().size(), 2u);

    // The action deletes the very note that made the menu. The record and the component must both
    // go, leaving the copy in the setup and in the layer.
    findItem(note(id).createMenu(), "Delete")->action();
    EXPECT_EQ(core->getTavisSetup().getScribbleIds(), juce::Array<int>({copy}));
    EXPECT_EQ(editor->getScribbleLayer().getScribbleIds(), juce::Array<int>({copy}));
}

TEST_F(ScribbleTest, NotesTravelWithTheHostStateIntoAnotherInstance)
{
    core->addScribble("first", {200, 150}, 17.0f);
    core->addScribble("second", {300, 200}, 23.25f);
    core->addScribble("third", {400, 250}, 42.0f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    // The state is loaded before this instance has an editor, so its notes have to come from the
    // restored setup and not from change messages.
    std::unique_ptr<juce::AudioProcessor> other(createPluginFilter());
    other->setStateInformation(state.getData(), (int)state.getSize());
    runFor(20);
    auto* second = dynamic_cast<Core*>(other.get());
    ASSERT_NE(second, nullptr);
    // Declared after the processor, so the content is destroyed before it.
    std::unique_ptr<juce::Component> content(second->createEditorContent());
    auto* secondEditor = dynamic_cast<Editor*>(content.get());
    ASSERT_NE(secondEditor, nullptr);
    runFor(20); // the notes come once the editor is complete

    juce::StringArray texts;
    // The ids are read from the second editor, so the test does not assume that they match those
    // of the first instance. The joined texts also check that the order is kept.
    for (const int id : secondEditor->getScribbleLayer().getScribbleIds())
        texts.add(secondEditor->getScribbleLayer().getScribbleComponents().at(id)->getText());
    EXPECT_EQ(texts.joinIntoString(","), "first,second,third");
    const auto& records = second->getTavisSetup().getScribbles();
    EXPECT_FLOAT_EQ(records.at(secondEditor->getScribbleLayer().getScribbleIds()[1])->height, 23.25f);
}

/** An editor whose scribble box is the given archive (none: a box without any entry). */
class BareEditor : public TavisEditor
{
public:
    // The box is constructed after the TavisEditor base, so getScribbleBox() may be used only once
    // construction is complete.
    BareEditor(TavisCore* core, const juce::File& boxFile) : TavisEditor(core, Options()), box(boxFile)
    {
        setSize(600, 300);
    }
    vj::box::Box& getScribbleBox() override { return box; }
    vj::box::Box box;
};

TEST_F(ScribbleTest, ANoteDrawsAndSizesItselfWithMissingOrDegenerateTapeImages)
{
    using namespace vj::testing;
    struct Case
    {
        const char* what;
        std::vector<ZipEntry> entries;
    };
    // The cases cover a box without entries, a middle piece so narrow that neighbouring tiles have
    // no room to overlap, and a tape with its start missing.
    const Case cases[] = {
        {"no images at all", {}},
        {"a middle piece one pixel wide",
         {{"tape_start.png", pngData(10, 20)},
          {"tape_mid.png", pngData(1, 20)},
          {"tape_end.png", pngData(10, 20)}}},
        // A PNG cannot hold a picture without height: such a start image decodes to none, as here.
        {"a middle and an end piece without a start",
         {{"tape_mid.png", pngData(8, 20)}, {"tape_end.png", pngData(10, 20)}}},
    };
    for (const auto& c : cases)
    {
        const auto file =
            writeFile(freshFolder("scribble-box").getChildFile("scribble.box"), zipData(c.entries));
        BareEditor bare(core, c.entries.empty() ? juce::File() : file);
        const int id = core->addScribble("Degenerate tape", {200, 100}, 29.5f);
        // This note is built by hand with the bare editor's box. It refers to the bare editor,
        // which is declared earlier and therefore destroyed later.
        TavisScribbleComponent lonely(id, *core, bare.getScribbleBox(),
                                      [&bare] { return bare.getContentArea(); });
        bare.addAndMakeVisible(lonely);
        // No layer looks after this component, so it has to be told to take its text, size and
        // position from the record.
        lonely.updateFromSetup();
        EXPECT_GT(lonely.getWidth(), 0) << c.what;
        EXPECT_GT(lonely.getHeight(), 0) << c.what;
        // Painting ends: the middle piece's tiling advances even when it cannot overlap.
        EXPECT_TRUE(lonely.createComponentSnapshot(lonely.getLocalBounds()).isValid()) << c.what;
        // The setup belongs to the fixture's core and lasts through the loop, so the record is
        // removed before the next case adds its own.
        core->removeScribble(id);
    }
}
} // namespace

namespace
{
TEST_F(ScribbleTest, ANoteWithoutTextKeepsItsTapeAfterTheNotesAreRebuiltAndCanBeEdited)
{
    // An empty text and one of spaces both leave nothing to draw, yet the note must stay wide
    // enough to be hit and edited.
    for (const juce::String text : {"", "   "})
    {
        const int id = core->addScribble(text, {300, 200}, 29.5f);
        const int other = core->addScribble("another", {100, 100}, 29.5f); // rebuilds every note
        // The note is looked up after the rebuild, so this measures the new component. If it were
        // no wider than the handle, a double click would have no tape to land on.
        EXPECT_GT(note(id).getWidth(), 16) << "'" << text << "': wider than its corner handle";

        dialogs.texts.push_back(juce::String("Found"));
        const auto p = hitPointOf(note(id));
        send(p, juce::ModifierKeys::leftButtonModifier);
        send(p, 0);
        send(p, juce::ModifierKeys::leftButtonModifier);
        send(p, 0);
        runFor(20);
        EXPECT_EQ(record(id).text, "Found") << "'" << text << "'";

        core->removeScribble(id);
        core->removeScribble(other);
        // Separates this round's double click from the first press of the next round.
        time += 1000;
    }
}
} // namespace
