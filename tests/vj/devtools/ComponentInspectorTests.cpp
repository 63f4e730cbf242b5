/*
 * Drives the component inspector the way a user would: it finds the panel's controls by their ids,
 * sets sliders and clicks buttons, then checks the inspected component, the clipboard and the
 * files written. The fixture points the data root at a fresh folder for each test, so settings and
 * snapshots from one test cannot reach the next. Clicks and mouse events need the message loop to
 * run before their effect can be checked, while slider and list changes are sent synchronously.
 * The last test goes the whole way from dragging the handle to closing the window that opens.
 */
#include "vj/core/base/Folders.h"
#include "vj/devtools/ComponentInspectorPanel.h"
#include "vj/devtools/ComponentInspectorWindow.h"
#include "vj/devtools/DraggableComponentInspector.h"
#include "vj/gui/SpriteLookAndFeel.h"
#include "vj/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using vj::testing::runFor;
using vj::testing::runUntil;

/** Gives each test data folders of its own, so the home and desktop folders start empty. */
class ComponentInspectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembered before the switch, as TearDown() has to put it back for whatever runs next.
        previousRoot = vj::getDataRootForTesting();
        root = previousRoot.getChildFile("inspector-" + juce::Uuid().toString());
        ASSERT_TRUE(root.createDirectory());
        vj::setDataRootForTesting(root);
    }
    void TearDown() override
    {
        // The old root is restored before the folder is deleted, so the data root never names a
        // folder that is gone.
        vj::setDataRootForTesting(previousRoot);
        root.deleteRecursively();
    }

    template <typename T> static T& child(vj::ComponentInspectorPanel& panel, const juce::String& id)
    {
        // A missing id and a child of another type both end in the exception. It is thrown because
        // a GoogleTest assertion cannot leave a function that returns a reference.
        auto* found = dynamic_cast<T*>(panel.findChildWithID(id));
        if (found == nullptr)
            throw std::runtime_error(("no child " + id).toStdString());
        return *found;
    }

    static void click(vj::ComponentInspectorPanel& panel, const juce::String& id)
    {
        // triggerClick() only posts the click, so the loop has to run before the caller can see
        // what it did.
        child<juce::Button>(panel, id).triggerClick();
        runFor(20);
    }

    juce::File previousRoot, root;
};

TEST_F(ComponentInspectorTest, LaysOutItsRowsAsTheGuideEquationsSolve)
{
    vj::ComponentInspectorPanel panel("inspectorPanel");
    EXPECT_EQ(panel.getWidth(), 545);
    EXPECT_EQ(panel.getHeight(), 205);

    const struct
    {
        const char* id;
        // Edges rather than sizes, with right exclusive: copyNameButton from 490 to 540 is 50
        // wide. Rows are 20 high and start 25 apart, so the last one at 180 ends at 200, and a
        // margin of 5 gives the panel's height of 205.
        int left, right, top;
    } expected[] = {
        {"nameCaption", 5, 145, 5},
        {"nameDisplay", 150, 485, 5},
        {"copyNameButton", 490, 540, 5},
        {"xSlider", 150, 230, 30},
        {"ySlider", 235, 315, 30},
        {"widthSlider", 320, 400, 30},
        {"heightSlider", 405, 485, 30},
        {"copyBoundsButton", 490, 540, 30},
        {"scaleFactor", 150, 230, 55},
        {"lafCombo", 150, 485, 80},
        {"copyLafButton", 490, 540, 80},
        {"fontCaption", 5, 145, 105},
        {"fontButton", 150, 360, 105},
        {"fontPreviousButton", 360, 380, 105},
        {"fontNextButton", 380, 400, 105},
        {"fontHeightSlider", 405, 485, 105},
        {"fontSerializeButton", 490, 540, 105},
        {"anchorCombo", 150, 315, 130},
        {"anchorPointDisplay", 320, 485, 130},
        {"copyAnchorButton", 490, 540, 130},
        {"inspectChildButton", 150, 315, 155},
        {"inspectParentButton", 320, 485, 155},
        {"utilitiesCaption", 5, 145, 180},
        {"snapshotButton", 150, 485, 180},
    };
    for (const auto& e : expected)
    {
        auto* component = panel.findChildWithID(e.id);
        ASSERT_NE(component, nullptr) << e.id;
        EXPECT_EQ(component->getBounds(), juce::Rectangle<int>(e.left, e.top, e.right - e.left, 20)) << e.id;
    }
    EXPECT_EQ(child<juce::Label>(panel, "anchorCaption").getText(), "SpriteFrames anchor:");
    EXPECT_EQ(child<juce::Button>(panel, "inspectChildButton").getButtonText(), "Child Component");
}

TEST_F(ComponentInspectorTest, ShowsAndEditsTheInspectedComponentAndFollowsItUntilItIsDeleted)
{
    juce::Component parent;
    parent.setSize(400, 300);
    auto target = std::make_unique<juce::Component>("target");
    parent.addAndMakeVisible(*target);
    target->setBounds(30, 40, 100, 50);

    vj::ComponentInspectorPanel panel("inspectorPanel");
    panel.setComponent(target.get());
    EXPECT_EQ(child<juce::TextEditor>(panel, "nameDisplay").getText(), "target");
    EXPECT_EQ(child<juce::Slider>(panel, "widthSlider").getValue(), 100.0);
    EXPECT_EQ(child<juce::Slider>(panel, "scaleFactor").getValue(), 1.0);

    // The synchronous notification makes the panel apply the value before the next line. Only x
    // and height change, so (30, 40, 100, 50) becomes (12, 40, 100, 70).
    child<juce::Slider>(panel, "xSlider").setValue(12.0, juce::sendNotificationSync);
    child<juce::Slider>(panel, "heightSlider").setValue(70.0, juce::sendNotificationSync);
    EXPECT_EQ(target->getBounds(), juce::Rectangle<int>(12, 40, 100, 70));
    // The scale goes into the component's transform and leaves its bounds alone, which is why the
    // copied text further down still says 100 by 70.
    child<juce::Slider>(panel, "scaleFactor").setValue(2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(target->getTransform().mat00, 2.0f);

    target->setTopLeftPosition(7, 8); // moved by someone else
    // No refresh() comes before this, so the panel must have noticed the move by itself.
    EXPECT_EQ(child<juce::Slider>(panel, "ySlider").getValue(), 8.0);

    click(panel, "copyBoundsButton");
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "(7, 8, 100, 70)");

    // The panel still inspects the component when it dies, and must show that instead of reaching
    // through a stale pointer.
    target.reset();
    panel.refresh();
    EXPECT_EQ(child<juce::TextEditor>(panel, "nameDisplay").getText(), "(component deleted!!!)");
    EXPECT_FALSE(child<juce::Button>(panel, "inspectChildButton").isEnabled());
    EXPECT_FALSE(child<juce::Button>(panel, "inspectParentButton").isEnabled());
    child<juce::Slider>(panel, "xSlider").setValue(99.0, juce::sendNotificationSync); // ignored
}

TEST_F(ComponentInspectorTest, WalksToTheParentAndEnablesOnlyTheWaysThatExist)
{
    // The parent is declared first, so the leaf is destroyed before it. The leaf has no children
    // and the top has no parent, which gives each button one enabled and one disabled case.
    juce::Component top("top"), leaf("leaf");
    top.addAndMakeVisible(leaf);
    vj::ComponentInspectorPanel panel("inspectorPanel");

    panel.setComponent(&leaf);
    EXPECT_FALSE(child<juce::Button>(panel, "inspectChildButton").isEnabled());
    EXPECT_TRUE(child<juce::Button>(panel, "inspectParentButton").isEnabled());

    click(panel, "inspectParentButton");
    EXPECT_EQ(panel.getComponent(), &top);
    EXPECT_TRUE(child<juce::Button>(panel, "inspectChildButton").isEnabled());
    EXPECT_FALSE(child<juce::Button>(panel, "inspectParentButton").isEnabled());
}

TEST_F(ComponentInspectorTest, OffersFontControlsOnlyForALabelWhoseFontIsListed)
{
    vj::ComponentInspectorPanel panel("inspectorPanel");
    juce::Component plain("plain");
    panel.setComponent(&plain);
    // -1 means that there is no listed font to step from, so the font controls are disabled.
    EXPECT_EQ(panel.getFontIndex(), -1);
    EXPECT_EQ(child<juce::Button>(panel, "fontButton").getButtonText(), "(click to choose a font)");
    for (const char* id : {"fontPreviousButton", "fontNextButton", "fontSerializeButton", "fontHeightSlider"})
        EXPECT_FALSE(panel.findChildWithID(id)->isEnabled()) << id;

    // Takes whichever typeface the system lists first, so the test does not rely on a particular
    // font being installed.
    const auto names = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE(names.isEmpty()) << "the virtual display has no fonts";
    const auto style = juce::Font::findAllTypefaceStyles(names[0])[0];
    juce::Label label("label", "text");
    label.setFont(juce::Font(names[0], style, 14.0f));
    panel.setComponent(&label);
    ASSERT_GE(panel.getFontIndex(), 0);
    EXPECT_EQ(panel.getFontHeight(), 14.0f);
    EXPECT_EQ(child<juce::Button>(panel, "fontButton").getButtonText(), names[0] + " (" + style + ")");
    EXPECT_TRUE(child<juce::Button>(panel, "fontSerializeButton").isEnabled());

    child<juce::Slider>(panel, "fontHeightSlider").setValue(30.0, juce::sendNotificationSync);
    EXPECT_EQ(label.getFont().getHeight(), 30.0f);

    const int index = panel.getFontIndex();
    click(panel, "fontNextButton");
    // Stepping moves one entry along the list and must carry over the height of 30 set before, not
    // the original 14.
    EXPECT_EQ(panel.getFontIndex(), index + 1);
    EXPECT_EQ(label.getFont().getHeight(), 30.0f);

    click(panel, "fontSerializeButton");
    // Built from the label's font after the step, since that is the font being written; the name
    // is made legal because typeface names may hold characters that files cannot.
    const auto file = vj::getDesktopFolder().getChildFile(
        juce::File::createLegalFileName(label.getFont().getTypefaceName() + " " +
                                        label.getFont().getTypefaceStyle()) +
        ".bin");
    EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
}

// Letters are filed without regard to case. Digits, underscores and letters outside A to Z share
// "0-#", and a font from the repository goes under "Embedded" whatever its initial, as "1st"
// shows.
TEST(ComponentInspectorFontMenu, FilesEveryFontUnderItsInitialOrItsOrigin)
{
    const struct
    {
        const char* name;
        bool fromRepository;
        const char* menu;
    } cases[] = {{"arial", false, "A"},
                 {"Zapf", false, "Z"},
                 {"3270 Mono", false, "0-#"},
                 {"_Hidden", false, "0-#"},
                 {"Myriad Pro", true, "Embedded"},
                 {"1st", true, "Embedded"},
                 {"\xc3\x84rger", false, "0-#"}};
    for (const auto& c : cases)
        EXPECT_EQ(
            vj::ComponentInspectorPanel::getFontMenuName(juce::String::fromUTF8(c.name), c.fromRepository),
            c.menu)
            << c.name;
}

TEST_F(ComponentInspectorTest, StoresTheChosenAnchorAndShowsThatPointOfTheSpriteFrames)
{
    vj::SpriteFrames frames(1);
    // The 20 by 10 image is drawn 4 right and 6 down from the component's corner. With the
    // component at (30, 40) its top left is at (34, 46), and its centre lies 10 and 5 further, at
    // (44, 51).
    frames.setFrame(
        0, vj::SpriteFrames::Frame{vj::ScaledImage(juce::Image(juce::Image::ARGB, 20, 10, true), 1), {4, 6}});
    vj::SpriteLookAndFeel lookAndFeel(frames);
    juce::Component sprite("sprite");
    sprite.setLookAndFeel(&lookAndFeel);
    sprite.setBounds(30, 40, 40, 30);

    {
        vj::ComponentInspectorPanel panel("inspectorPanel");
        panel.setComponent(&sprite);
        EXPECT_EQ(child<juce::TextEditor>(panel, "anchorPointDisplay").getText(), "(34, 46)"); // top left

        // Item ids are JUCE justification flags: 36 is horizontallyCentred (4) plus
        // verticallyCentred (32). The settings store the position in the list instead, which is 4
        // for this item.
        child<juce::ComboBox>(panel, "anchorCombo").setSelectedId(36, juce::sendNotificationSync);
        EXPECT_EQ(child<juce::TextEditor>(panel, "anchorPointDisplay").getText(), "(44, 51)");

        click(panel, "copyAnchorButton");
        EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(),
                  "getComponentBoundsWithAnchor (Justification::centred, Point <int> (44, 51));");

        juce::Component plain;
        panel.setComponent(&plain);
        EXPECT_TRUE(child<juce::TextEditor>(panel, "anchorPointDisplay").isEmpty());
    }
    // The component lets go of the look-and-feel before either of them is destroyed.
    sprite.setLookAndFeel(nullptr);

    // Read after the panel's scope has closed, so a value saved as late as the panel's destruction
    // is on disk too.
    const auto settings = juce::parseXML(vj::getHomeFolder().getChildFile(".ComponentInspector"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->toString().contains("\"anchor_index\" val=\"4\"")) << settings->toString();

    vj::ComponentInspectorPanel reopened("inspectorPanel");
    EXPECT_EQ(child<juce::ComboBox>(reopened, "anchorCombo").getText(), "centred");
}

TEST_F(ComponentInspectorTest, SnapshotsGoToTheDesktopFolderUnderNewNamesAndToHomeWithoutOne)
{
    vj::testing::DesktopWindow window({10, 10, 120, 80});
    vj::ComponentInspectorPanel panel("inspectorPanel");
    panel.setComponent(&window);

    // The folder must be absent at the start, so that the first click also proves that the panel
    // creates it.
    ASSERT_FALSE(vj::getDesktopFolder().exists());
    click(panel, "snapshotButton");
    click(panel, "snapshotButton");
    const auto first = vj::getDesktopFolder().getChildFile("juce_snapshot.png");
    EXPECT_TRUE(first.existsAsFile());
    EXPECT_TRUE(vj::getDesktopFolder().getChildFile("juce_snapshot(2).png").existsAsFile());
    const auto image = juce::ImageFileFormat::loadFrom(first);
    EXPECT_EQ(image.getWidth(), 120);
    // The middle of the 120 by 80 window, which shows that the file holds the painted window and
    // not a blank image.
    EXPECT_EQ(image.getPixelAt(60, 40), juce::Colours::darkgrey);

    // A file where the desktop folder should be: the folder cannot be made, home takes the image.
    ASSERT_TRUE(vj::getDesktopFolder().deleteRecursively());
    ASSERT_TRUE(vj::getDesktopFolder().create().wasOk());
    ASSERT_TRUE(vj::getHomeFolder().createDirectory().wasOk());
    click(panel, "snapshotButton");
    EXPECT_TRUE(vj::getHomeFolder().getChildFile("juce_snapshot.png").existsAsFile());
}

TEST_F(ComponentInspectorTest, ASnapshotOfAComponentWithoutAreaWritesNothing)
{
    juce::Component empty("empty");
    vj::ComponentInspectorPanel panel("inspectorPanel");
    // Two of the sizes have one side of 50, so looking at a single dimension would not be enough
    // to detect the empty area.
    for (const auto size : {juce::Point<int>(0, 0), juce::Point<int>(50, 0), juce::Point<int>(0, 50)})
    {
        empty.setSize(size.x, size.y);
        panel.setComponent(&empty);
        click(panel, "snapshotButton");
        EXPECT_FALSE(vj::getDesktopFolder().getChildFile("juce_snapshot.png").exists()) << size.toString();
    }
}

TEST_F(ComponentInspectorTest, AHostileSettingsFileIsKeptAsideAndTheAnchorListStartsAtItsDefault)
{
    // Puts the value in a child element of VALUE instead of its val attribute; a JUCE properties
    // file may hold it either way, so such content does reach the reader.
    const auto value = [](const juce::String& inner)
    { return "<PROPERTIES><VALUE name=\"anchor_index\">" + inner + "</VALUE></PROPERTIES>"; };
    const struct
    {
        const char* name;
        juce::String text;
        // True when the whole file is moved aside, false when it stays in place. In both cases the
        // list falls back to its first item and the text is kept unchanged.
        bool refused;
    } cases[] = {
        {"an element after text", value("<x>4<b/></x>"), false},
        {"a processing instruction before text", value("<?p?>4"), true},
        {"a self-referencing entity", "<!DOCTYPE r [<!ENTITY e \"x&e;y\">]>" + value("&e;"), true},
        {"deep nesting", value(juce::String::repeatedString("<a>", 100000)), true},
        {"an index beyond the int range",
         "<PROPERTIES><VALUE name=\"anchor_index\" val=\"-2147483648\"/></PROPERTIES>", false},
    };
    const auto file = vj::getHomeFolder().getChildFile(".ComponentInspector");
    const auto aside = file.getSiblingFile(".ComponentInspector.refused");
    ASSERT_TRUE(vj::getHomeFolder().createDirectory().wasOk());
    for (const auto& c : cases)
    {
        ASSERT_TRUE(file.replaceWithText(c.text)) << c.name;
        {
            // The panel is closed before the files are compared, so a write on closing that
            // replaced the user's text would be caught.
            vj::ComponentInspectorPanel panel("inspectorPanel");
            EXPECT_EQ(child<juce::ComboBox>(panel, "anchorCombo").getSelectedItemIndex(), 0) << c.name;
        }
        EXPECT_EQ(aside.existsAsFile(), c.refused) << c.name;
        EXPECT_EQ((c.refused ? aside : file).loadFileAsString(), c.text) << c.name;
        // Removed so that the next case cannot mistake this copy for its own.
        aside.deleteFile();
    }
}

TEST_F(ComponentInspectorTest, DraggingTheHandleOntoAComponentOpensAWindowBesideItThatClosesCleanly)
{
    struct Target : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::orange); }
    };
    vj::testing::DesktopWindow window({20, 20, 400, 300});
    vj::DraggableComponentInspector handle;
    Target target;
    target.setName("target");
    window.addAndMakeVisible(handle);
    window.addAndMakeVisible(target);
    handle.setBounds(5, 5, 16, 16);
    target.setBounds(100, 60, 80, 40);
    runFor(30);

    // Hover, press, drag and release in window coordinates. (10, 10) lies on the handle, which
    // covers 5 to 21 both ways, and (130, 80) lies inside the target, which covers 100 to 180
    // across and 60 to 100 down.
    vj::testing::sendMouse(window, {10.0f, 10.0f}, {});
    vj::testing::sendMouse(window, {10.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(handle.isDragging());
    vj::testing::sendMouse(window, {130.0f, 80.0f}, juce::ModifierKeys::leftButtonModifier);
    vj::testing::sendMouse(window, {130.0f, 80.0f}, {});
    EXPECT_FALSE(handle.isDragging());
    runFor(50);

    // The handle does not pass back the window it opens, so it is looked for among the desktop's
    // components.
    vj::ComponentInspectorWindow* inspector = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* w =
                dynamic_cast<vj::ComponentInspectorWindow*>(juce::Desktop::getInstance().getComponent(i)))
            inspector = w;
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->getName(), "Component Inspector");
    EXPECT_TRUE(inspector->isAlwaysOnTop());
    // The target's top right corner on screen: 20 + 100 + 80 = 200 across and 20 + 60 = 80 down.
    EXPECT_EQ(inspector->getScreenPosition(), juce::Point<int>(200, 80));
    auto* panel = dynamic_cast<vj::ComponentInspectorPanel*>(inspector->getContentComponent());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "inspectorPanel");
    EXPECT_EQ(panel->getComponent(), &target);
    EXPECT_EQ(child<juce::TextEditor>(*panel, "nameDisplay").getText(), "target");
    runFor(50);

    const auto image = inspector->createComponentSnapshot(inspector->getLocalBounds());
    const auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                          .getSiblingFile("component-inspector.png");
    // A JUCE file stream appends to an existing file, so an image from an earlier run has to go
    // first. The picture is left beside the executable and is not checked here.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);

    // The safe pointer turns null when the window is deleted, which shows that closing destroys it
    // before the call returns; the raw pointer must not be used after that.
    juce::Component::SafePointer<juce::Component> safe(inspector);
    inspector->closeButtonPressed();
    EXPECT_EQ(safe, nullptr);
}

} // namespace
