/*
 * Checks the new-version dialog from its layout to the choice it leaves on disk. Some tests
 * construct the component directly; others open it as a modal window through show(), send it
 * clicks or keys and pump the message loop until the window is gone. Waiting matters because a
 * choice is written only when the component is destroyed. The fixture gives each test its own
 * record file, points the server endpoint at the local machine and collects opened links in a list
 * instead of launching them.
 */
#include "DialogTestSupport.h"
#include "SyntheticInput.h"

#include "vj/core/base/Folders.h"
#include "vj/gui/ModalDialogs.h"
#include "vj/gui/PluginDialog.h"
#include "vj/server/LinkOpener.h"
#include "vj/server/ServerSettings.h"
#include "vj/server/VersionCheckRecord.h"

#include <gtest/gtest.h>

using vj::NewVersionAvailableComponent;
using vj::VireonServer;

namespace
{

// The download link has the same host and port as the endpoint set in SetUp(), and it ends in the
// version, so version 2.0 gives a path ending in "download/2.0".
VireonServer::NewProductVersionInfo makeReply(const juce::String& version, const juce::String& changelog)
{
    VireonServer::NewProductVersionInfo reply;
    reply.isNew = true;
    reply.productId = 3017;
    reply.version = version;
    reply.changelog = changelog;
    reply.url = juce::URL("http://127.0.0.1:4567/download/" + version);
    return reply;
}

// A missing child gives an empty rectangle, so the comparison in the test fails instead of
// dereferencing null.
juce::Rectangle<int> boundsOf(juce::Component& parent, const juce::String& id)
{
    auto* child = parent.findChildWithID(id);
    return child != nullptr ? child->getBounds() : juce::Rectangle<int>();
}

juce::String labelText(juce::Component& dialog)
{
    auto* label = dynamic_cast<juce::Label*>(dialog.findChildWithID("textLabel"));
    return label != nullptr ? label->getText() : juce::String("<no label>");
}

} // namespace

class NewVersionDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, though TearDown() still runs.
        ASSERT_TRUE(
            vj::ServerSettings::setServerEndpointForTesting(juce::URL("http://127.0.0.1:4567/api/rpc2.php")));
        // The random name belongs to a file that does not exist yet; only its folder is created.
        // Tests rely on this when they check that nothing was written.
        record =
            vj::getUserApplicationDataRoot().getChildFile("versioncheck-" + juce::Uuid().toString() + ".xml");
        record.getParentDirectory().createDirectory();
        vj::setLinkOpenerForTesting(
            [this](const juce::URL& url)
            {
                opened.add(url.toString(true));
                return true;
            });
    }

    void TearDown() override
    {
        // Dialogs go first, while the record path and the link list they may still use are alive.
        // The opener is replaced next because the one from SetUp() captures this fixture, which is
        // about to be destroyed.
        dismissNewVersionDialogs();
        vj::setLinkOpenerForTesting([](const juce::URL&) { return false; });
        vj::ServerSettings::setServerEndpointForTesting({});
    }

    // Returns null if no dialog appears within two seconds. The pointer is not owned and must not
    // be used once the dialog has closed.
    NewVersionAvailableComponent* show(const VireonServer::NewProductVersionInfo& reply)
    {
        NewVersionAvailableComponent::showDialog(reply, record, nullptr);
        pumpUntil([] { return findNewVersionDialog() != nullptr; }, 2000);
        return findNewVersionDialog();
    }

    // Opens the record anew on each call, so it sees what has reached the disk and not what a
    // dialog still holds.
    juce::int64 storedValue(const VireonServer::NewProductVersionInfo& reply) const
    {
        return vj::VersionCheckRecord::readNextUpdateTime(*vj::VersionCheckRecord::open(record),
                                                          vj::makeNextUpdateKey(reply));
    }

    juce::File record;
    juce::StringArray opened;
};

TEST_F(NewVersionDialog, LaysOutTextChangelogAndButtonsAfterWhatTheReplyHolds)
{
    // The heights follow from a spacing of 20. The label ends at 80, so the next item starts at
    // 100. With a changelog of height 140 the buttons move to 100 + 140 + 20 = 260 and the dialog
    // ends at 260 + 30 + 20 = 310; without it they sit at 100 and it ends at 150.
    const struct
    {
        const char* version;
        const char* changelog;
        const char* text;
        int buttonsY;
        int height;
    } cases[] = {
        {"2.0", "Faster meters.",
         "A new version of Tavi Vantor is available (2.0).\n\nDo you want to download it?", 260, 310},
        {"2.0", "", "A new version of Tavi Vantor is available (2.0).\n\nDo you want to download it?", 100,
         150},
        {"", "", "A new version of Tavi Vantor is available.\n\nDo you want to download it?", 100, 150},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.version) + " / " + c.changelog);
        NewVersionAvailableComponent dialog("newVersionAvailableComponent", makeReply(c.version, c.changelog),
                                            record);

        EXPECT_EQ(dialog.getComponentID(), "newVersionAvailableComponent");
        EXPECT_EQ(dialog.getWidth(), 500);
        EXPECT_EQ(dialog.getHeight(), c.height);
        EXPECT_EQ(labelText(dialog), c.text);
        EXPECT_EQ(boundsOf(dialog, "textLabel"), juce::Rectangle<int>(20, 20, 460, 60));

        // The editor exists and keeps its bounds even without a changelog; only its visibility
        // changes.
        auto* changelog = dynamic_cast<juce::TextEditor*>(dialog.findChildWithID("changelogText"));
        ASSERT_NE(changelog, nullptr);
        EXPECT_EQ(changelog->isVisible(), juce::String(c.changelog).isNotEmpty());
        EXPECT_EQ(changelog->getBounds(), juce::Rectangle<int>(20, 100, 460, 140));
        EXPECT_EQ(changelog->getText(), c.changelog);
        EXPECT_TRUE(changelog->isReadOnly());
        EXPECT_TRUE(changelog->isMultiLine());
        EXPECT_EQ(changelog->findColour(juce::TextEditor::textColourId), juce::Colour(0xff413b33));

        // Three buttons of width 140 with gaps of 20 start at 20, 180 and 340, and the last ends
        // at 480, 20 short of the dialog's width.
        const struct
        {
            const char* id;
            const char* text;
            int x;
        } buttons[] = {{"yesButton", "Yes", 20},
                       {"notNowButton", "Not now", 180},
                       {"skipVersionButton", "Skip this version", 340}};
        for (const auto& b : buttons)
        {
            auto* button = dynamic_cast<juce::TextButton*>(dialog.findChildWithID(b.id));
            ASSERT_NE(button, nullptr) << b.id;
            EXPECT_EQ(button->getButtonText(), b.text);
            EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(b.x, c.buttonsY, 140, 30));
            EXPECT_TRUE(button->isVisible());
        }
    }
}

TEST_F(NewVersionDialog, IsAModalWindowOfItsOwnWithTheTitleAndTheCloseButtonOnly)
{
    auto* dialog = show(makeReply("2.0", "Faster meters.\nFixed presets."));
    ASSERT_NE(dialog, nullptr);

    auto* window = dynamic_cast<vj::PluginDialog*>(findNewVersionWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "New version available");
    EXPECT_TRUE(window->isCurrentlyModal());
    EXPECT_FALSE(window->isResizable());
    EXPECT_TRUE(vj::hasModalId(window, 5));
    EXPECT_EQ(window->getContentComponent()->getBounds().getWidth(), 500);
    const auto style = window->getDesktopWindowStyleFlags();
    EXPECT_NE(style & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ(
        style & (juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton),
        0);

    // Only checks that the window can be painted and encoded; the picture is not compared with
    // anything. The stream is declared after the temporary file, so it closes before that file is
    // deleted.
    const auto snapshot = window->createComponentSnapshot(window->getLocalBounds());
    const juce::TemporaryFile file(".png");
    juce::FileOutputStream out(file.getFile());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(snapshot, out));
}

namespace
{

// The order matters: the values 0 to 2 index the list of button IDs in the test below.
enum class Choice
{
    yes,
    notNow,
    skip,
};

struct ChoiceCase
{
    const char* name;
    Choice choice;
    /** How the choice is made: a click on the button, or its key. */
    bool byKey;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Skip has no row with a key, because the test sends Escape for every key case other than yes.
const ChoiceCase choiceCases[] = {
    {"YesClicked", Choice::yes, false},       {"ReturnActsAsYes", Choice::yes, true},
    {"NotNowClicked", Choice::notNow, false}, {"EscapeActsAsNotNow", Choice::notNow, true},
    {"SkipClicked", Choice::skip, false},
};

} // namespace

class NewVersionDialogChoices : public NewVersionDialog, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(NewVersionDialogChoices, AreStoredWhenTheDialogClosesAndReadBackByTheCheck)
{
    const auto& c = GetParam();
    const auto reply = makeReply("2.0", "Faster meters.");
    auto* dialog = show(reply);
    ASSERT_NE(dialog, nullptr);

    // The two time stamps enclose the click or key press, since the exact moment the dialog takes
    // for its calculation is unknown to the test.
    const auto before = juce::Time::currentTimeMillis();
    if (c.byKey)
    {
        pressKeyThroughDisplay(*dialog, c.choice == Choice::yes ? returnKeysym : escapeKeysym);
    }
    else
    {
        const char* ids[] = {"yesButton", "notNowButton", "skipVersionButton"};
        clickThroughPeer(*dialog->findChildWithID(ids[static_cast<int>(c.choice)]));
    }
    const auto after = juce::Time::currentTimeMillis();

    ASSERT_TRUE(pumpUntil([] { return findNewVersionWindow() == nullptr; }, 2000)) << "the dialog stays open";

    const juce::int64 day = 86400000;
    const auto stored = storedValue(reply);
    auto recordNow = vj::VersionCheckRecord::open(record);
    switch (c.choice)
    {
    case Choice::yes:
        EXPECT_EQ(opened, juce::StringArray("http://127.0.0.1:4567/download/2.0"));
        // Also shows that reading creates no file, as the record has been opened twice by now.
        EXPECT_FALSE(record.exists());
        break;
    case Choice::notNow:
        EXPECT_TRUE(opened.isEmpty());
        // With before = 1000 and after = 1040, the stored time must lie between 86401000 and
        // 86401040, one day after the click.
        EXPECT_GE(stored, before + day);
        EXPECT_LE(stored, after + day);
        // One second before the latest possible time the check is not yet due, which holds as long
        // as the click took less than a second. At after + day it is due in any case.
        EXPECT_FALSE(vj::VersionCheckRecord::isDue(*recordNow, reply, after + day - 1000));
        EXPECT_TRUE(vj::VersionCheckRecord::isDue(*recordNow, reply, after + day));
        // Another version has its own key, for which nothing is stored, so it is due at once.
        EXPECT_TRUE(vj::VersionCheckRecord::isDue(*recordNow, makeReply("2.1", ""), after));
        break;
    case Choice::skip:
        EXPECT_TRUE(opened.isEmpty());
        // Here -1 is no time but a mark for never: even 1000 days later this version is not due,
        // while 2.1 is.
        EXPECT_EQ(stored, -1);
        EXPECT_FALSE(vj::VersionCheckRecord::isDue(*recordNow, reply, after + 1000 * day));
        EXPECT_TRUE(vj::VersionCheckRecord::isDue(*recordNow, makeReply("2.1", ""), after));
        break;
    }

    if (c.choice != Choice::yes)
    {
        // The file is the XML form of a properties file, with this one value.
        const auto xml = juce::parseXML(record);
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
        ASSERT_EQ(xml->getNumChildElements(), 1);
        EXPECT_TRUE(xml->getChildElement(0)->hasTagName("VALUE"));
        // The key names both the version updated from and the one offered, which is why a choice
        // about 2.0 does not silence 2.1.
        EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("name"), "nextUpdateFrom_1.0.1_To_2.0");
        EXPECT_EQ(xml->getChildElement(0)->getStringAttribute("val"), juce::String(stored));
    }
}

// The returned names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NewVersionDialogChoices, ::testing::ValuesIn(choiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVersionDialog, ClosedByItsWindowCloseButtonStoresNothing)
{
    // The file starts with a text that saving through a properties file would rewrite, so the
    // exact comparison at the end reveals any write, even one without values.
    ASSERT_TRUE(record.replaceWithText("<PROPERTIES/>"));
    ASSERT_NE(show(makeReply("2.0", "")), nullptr);

    // What the window manager's close button does.
    auto* window = dynamic_cast<juce::DocumentWindow*>(findNewVersionWindow());
    ASSERT_NE(window, nullptr);
    window->userTriedToCloseWindow();

    ASSERT_TRUE(pumpUntil([] { return findNewVersionWindow() == nullptr; }, 2000));
    EXPECT_EQ(record.loadFileAsString(), "<PROPERTIES/>");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(NewVersionDialog, YesOpensNoLinkOffTheMakersWebsite)
{
    // Covers a foreign host, a local file and an empty link. Yes must still close the dialog each
    // time, which also clears the desktop for the next pass.
    for (const auto* link : {"https://downloads.example.org/setup.exe", "file:///etc/passwd", ""})
    {
        auto reply = makeReply("2.0", "");
        reply.url = juce::URL(link);
        auto* dialog = show(reply);
        ASSERT_NE(dialog, nullptr);

        clickThroughPeer(*dialog->findChildWithID("yesButton"));
        ASSERT_TRUE(pumpUntil([] { return findNewVersionWindow() == nullptr; }, 2000)) << link;
        EXPECT_TRUE(opened.isEmpty()) << link;
    }
}

TEST_F(NewVersionDialog, ChoiceReachesTheDiskOnlyWhenTheComponentIsDestroyed)
{
    const auto reply = makeReply("2.0", "");
    auto dialog =
        std::make_unique<NewVersionAvailableComponent>("newVersionAvailableComponent", reply, record);

    // The handler is called directly on a component without a window, so no message loop or modal
    // state takes part and the destructor is the only thing left that can write the file.
    dialog->buttonClicked(dynamic_cast<juce::Button*>(dialog->findChildWithID("skipVersionButton")));
    EXPECT_FALSE(record.exists());

    dialog.reset();
    EXPECT_EQ(storedValue(reply), -1);
}
