/*
 * Runs the plug-in dialogs in real desktop windows with a live message loop and checks what closes
 * them, which result their callback gets and where they appear. The main fixture puts an editor on
 * the desktop, and its tests launch dialogs over it and drive them with keys, clicks or a modal
 * result. Closing is finished by the message loop, so tests use runUntil for what must happen and
 * runFor before checking that something did not. The modal state belongs to the whole process, so
 * dialogs have to be gone before the next test starts.
 */
#include "GuiTestSupport.h"
#include "WidgetTestSupport.h"

#include "StubAudioProcessor.h"
#include "vj/gui/ComponentContainer.h"
#include "vj/gui/ModalDialogs.h"
#include "vj/gui/PluginDialog.h"
#include "vj/gui/SnowWhiteTheme.h"
#include "vj/gui/WaitingWheel.h"

#include <gtest/gtest.h>

namespace
{

using vj::testing::runFor;
using vj::testing::runUntil;
using vj::testing::writeSnapshot;

/** A plug-in editor as a host shows it: a top-level window holding the processor's editor. */
struct HostedEditor : juce::AudioProcessorEditor
{
    explicit HostedEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p)
    {
        setSize(300, 200);
        // An opaque component promises to paint its whole area, which paint keeps by filling
        // everything.
        setOpaque(true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

struct DialogTest : ::testing::Test
{
    DialogTest()
    {
        editor = std::make_unique<HostedEditor>(processor);
        editor->setTopLeftPosition(20, 20);
        editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor->setVisible(true);
        runFor(30);
    }

    // The order matters: dialogs are ended while their editor still exists, and the loop then runs
    // so that pending closes and callbacks finish before the next test.
    ~DialogTest() override
    {
        vj::dismissModalComponents();
        editor.reset();
        runFor(30);
    }

    static vj::PluginDialog* currentDialog()
    {
        // The result is null both when nothing is modal and when the modal component is of another
        // type.
        return dynamic_cast<vj::PluginDialog*>(juce::Component::getCurrentlyModalComponent());
    }

    /** A panel with one exit button of the given result. */
    static vj::ComponentContainer* panelWithExitButton(int result)
    {
        // No test deletes this panel; each one hands it straight to launchPluginDialog.
        auto* panel = new vj::ComponentContainer("panel");
        auto* button = new vj::PluginDialog::ExitModalStateButton("Go");
        button->result = result;
        button->setBounds(10, 10, 60, 24);
        panel->addComponent(button, true, {});
        panel->setSize(120, 60);
        return panel;
    }

    // Stores the result in a variable of the test, which must still exist when the callback runs.
    // The tests create it with new and do not delete it, since JUCE's modal manager owns its
    // callbacks.
    struct Recorder : juce::ModalComponentManager::Callback
    {
        Recorder(int& r) : result(r) {}
        void modalStateFinished(int value) override { result = value; }
        int& result;
    };

    static void press(juce::Component& window, int keyCode)
    {
        // Goes in through the native window's peer, as a real key event would. The window must be
        // on the desktop, otherwise there is no peer to call.
        window.getPeer()->handleKeyPress(juce::KeyPress(keyCode));
    }

    // Declared before the editor, so it is destroyed after it: an editor refers to its processor.
    vj::test::StubAudioProcessor processor;
    std::unique_ptr<HostedEditor> editor;
};

TEST_F(DialogTest, ALaunchedDialogIsModalAboveTheEditorAndCentredOnIt)
{
    auto* dialog = vj::launchPluginDialog("Title", juce::DocumentWindow::closeButton, panelWithExitButton(0),
                                          5, editor.get(), nullptr);
    // Turns null when the dialog is deleted, which the raw pointer could not show.
    juce::Component::SafePointer<juce::Component> alive(dialog);
    ASSERT_EQ(currentDialog(), dialog);
    EXPECT_TRUE(dialog->isOnDesktop());
    EXPECT_TRUE(dialog->isAlwaysOnTop());
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_TRUE(editor->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE(vj::hasModalId(dialog, 5));
    EXPECT_FALSE(vj::hasModalId(dialog, -1));
    EXPECT_EQ(&dialog->getLookAndFeel(), &vj::SnowWhiteTheme::getSharedInstance());
    EXPECT_EQ(dynamic_cast<juce::ResizableWindow*>(dialog)->getContentComponent()->getBounds(),
              dialog->getLocalBounds())
        << "the content fills the window";
    // The tolerance of one pixel covers the rounding when an odd size is halved.
    EXPECT_NEAR(dialog->getScreenBounds().getCentreX(), editor->getScreenBounds().getCentreX(), 1);
    EXPECT_NEAR(dialog->getScreenBounds().getCentreY(), editor->getScreenBounds().getCentreY(), 1);
    // JUCE keeps its desktop windows ordered from back to front, so the last index is the one on
    // top.
    EXPECT_EQ(juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1),
              dialog)
        << "the dialog is the front-most window";

    vj::setModalComponentState(0);
    EXPECT_TRUE(runUntil([&] { return alive == nullptr; }, 1000));
}

TEST_F(DialogTest, ReturnPressesTheExitButtonAndEscapeActsAsTheCloseButton)
{
    // No way of closing gives -100, so it stands for "callback not run yet".
    int result = -100;
    vj::launchPluginDialog("Return", 0, panelWithExitButton(3), 1, editor.get(), new Recorder(result));
    press(*currentDialog(), juce::KeyPress::returnKey);
    EXPECT_TRUE(runUntil([&] { return result == 3; }, 1000));
    // The callback may run before the dialog is gone, so the test waits for both before it
    // launches the next one.
    EXPECT_TRUE(runUntil([&] { return currentDialog() == nullptr; }, 1000));

    result = -100;
    // The panel is the same as in the next launch and its button gives 3. A result of 0 here
    // therefore shows that Escape took the close button and not the exit button.
    vj::launchPluginDialog("Escape", juce::DocumentWindow::closeButton, panelWithExitButton(3), 1,
                           editor.get(), new Recorder(result));
    press(*currentDialog(), juce::KeyPress::escapeKey);
    EXPECT_TRUE(runUntil([&] { return result == 0; }, 1000)) << "Escape is the close button, result 0";

    result = -100;
    vj::launchPluginDialog("Escape", 0, panelWithExitButton(3), 1, editor.get(), new Recorder(result));
    press(*currentDialog(), juce::KeyPress::escapeKey);
    EXPECT_TRUE(runUntil([&] { return result == 3; }, 1000))
        << "without a close button, the only exit button";
}

TEST_F(DialogTest, AMessageDialogClosesOnReturnOrEscapeAndAWaitingDialogOnNeither)
{
    for (const int key : {(int)juce::KeyPress::returnKey, (int)juce::KeyPress::escapeKey})
    {
        vj::showMessageDialog("Load error", "The file is damaged.", juce::Justification::centred,
                              editor.get());
        auto* dialog = currentDialog();
        ASSERT_NE(dialog, nullptr);
        // A message dialog is given no id by the caller and carries -1.
        EXPECT_TRUE(vj::hasModalId(dialog, -1));
        juce::Component::SafePointer<juce::Component> alive(dialog);
        press(*dialog, key);
        EXPECT_TRUE(runUntil([&] { return alive == nullptr; }, 1000));
    }

    vj::showWaitingDialog("Please wait", "Working", 9, editor.get());
    auto* waiting = currentDialog();
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(vj::hasModalId(waiting, 9));
    press(*waiting, juce::KeyPress::returnKey);
    press(*waiting, juce::KeyPress::escapeKey);
    // Closing would happen later in the message loop, so time has to pass before "still open"
    // means anything.
    runFor(100);
    EXPECT_EQ(currentDialog(), waiting);
    // A waiting dialog ignores both keys and is ended from code, as here.
    vj::setModalComponentState(0);
    EXPECT_TRUE(runUntil([&] { return currentDialog() == nullptr; }, 1000));
}

TEST_F(DialogTest, ClosingTheEditorWithADialogOpenClosesItWithoutCallingBack)
{
    bool calledBack = false;
    // Dangles as soon as the editor is reset. The callback uses it, as a real one might, so
    // running it after that point would touch freed memory.
    HostedEditor* closed = editor.get();
    auto* dialog = vj::launchPluginDialog("Open", juce::DocumentWindow::closeButton, panelWithExitButton(1),
                                          1, editor.get(),
                                          juce::ModalCallbackFunction::create(
                                              [&calledBack, closed](int)
                                              {
                                                  calledBack = true;
                                                  closed->setName("would reach into the closed editor");
                                              }));
    juce::Component::SafePointer<juce::Component> alive(dialog);

    editor.reset();
    // Checked without running the loop: the dialog has to be deleted during the editor's
    // destruction, not some time after it.
    EXPECT_EQ(alive, nullptr) << "the dialog goes with the editor";
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    // Gives a callback that was merely postponed the chance to show up.
    runFor(100);
    EXPECT_FALSE(calledBack);

    // A new editor can open its own dialog.
    editor = std::make_unique<HostedEditor>(processor);
    editor->addToDesktop(0);
    // Left open on purpose of the check below; the fixture's destructor ends it.
    vj::showMessageDialog("Again", "Hello", juce::Justification::centred, editor.get());
    EXPECT_NE(currentDialog(), nullptr);
}

TEST_F(DialogTest, DismissingEndsEveryModalDialog)
{
    vj::setModalComponentState(4); // nothing is modal: nothing happens
    // Both start at -1, so a final 0 proves that the callback ran. It also differs from the 1 and
    // 2 of the exit buttons, so the dialogs were dismissed and not answered.
    int first = -1, second = -1;
    vj::launchPluginDialog("One", 0, panelWithExitButton(1), 1, editor.get(), new Recorder(first));
    vj::launchPluginDialog("Two", 0, panelWithExitButton(2), 2, editor.get(), new Recorder(second));
    vj::dismissModalComponents();
    // Nothing is modal right after the call, but the callbacks may come later, hence the wait on
    // the next line.
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_TRUE(runUntil([&] { return first == 0 && second == 0; }, 1000));
    EXPECT_FALSE(vj::hasModalId(nullptr, -1));
}

TEST_F(DialogTest, AClickElsewhereBringsTheDialogBackAndLaterMovesItOverTheClickedWindow)
{
    auto* dialog = vj::launchPluginDialog("Away", 0, panelWithExitButton(0), 1, editor.get(), nullptr);
    dialog->setTopLeftPosition(450, 380);
    // Read back from the window instead of assuming 450, 380, because the desktop may place it
    // elsewhere.
    const auto away = dialog->getScreenPosition();
    // Away from the editor's centre, where the dialog lands: the pointer must not end up over it.
    const auto clickPoint = juce::Point<float>(20.0f, 20.0f);
    vj::testing::movePointerTo(editor->localPointToGlobal(clickPoint.toInt()));

    vj::testing::clickAt(*editor, clickPoint);
    runFor(30);
    EXPECT_EQ(dialog->getScreenPosition(), away) << "within the first second it only comes to the front";

    // Takes the dialog past its first second, after which a click elsewhere moves it and does not
    // just raise it.
    runFor(1100);
    vj::testing::clickAt(*editor, clickPoint);
    runFor(30);
    const auto host = editor->getScreenBounds();
    // Centres the dialog with integer halves. In an editor 300 wide, a dialog 120 wide would start
    // 150 - 60 = 90 pixels from the left edge.
    EXPECT_EQ(dialog->getScreenPosition(),
              juce::Point<int>(host.getX() + host.getWidth() / 2 - dialog->getWidth() / 2,
                               host.getY() + host.getHeight() / 2 - dialog->getHeight() / 2));

    vj::testing::clickAt(*editor, clickPoint);
    runFor(30);
    EXPECT_EQ(dialog->getScreenPosition(),
              juce::Point<int>(host.getX() + host.getWidth() / 2 - dialog->getWidth() / 2,
                               host.getY() + host.getHeight() / 2 - dialog->getHeight() / 2))
        << "over the clicked window it stays";
}

TEST_F(DialogTest, TheDialogTakesTheScaleOfTheEditorItBelongsTo)
{
    juce::Component scaled;
    scaled.setBounds(0, 0, 100, 100);
    // Only the child is scaled, not the editor's window. The dialog is launched for the child, so
    // it has to pick up the 1.5 from there.
    scaled.setTransform(juce::AffineTransform::scale(1.5f));
    editor->addAndMakeVisible(scaled);
    auto* dialog = dynamic_cast<vj::PluginDialog*>(
        vj::launchPluginDialog("Scaled", 0, panelWithExitButton(0), 1, &scaled, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->getDesktopScaleFactor(), 1.5f);
    // The scaled component is a local and dies before the fixture's destructor runs, so its dialog
    // is ended here first.
    vj::dismissModalComponents();
    runFor(30);
    editor->removeChildComponent(&scaled);
}

/** A core whose editor content is a plain panel, as the host opens it through createEditor. */
struct PanelCore : vj::test::GuiCore
{
    juce::Component* createEditorContent() override
    {
        auto* panel = new juce::Component("panel");
        panel->setSize(320, 220);
        return panel;
    }
};

// Adds nothing to its base; it gives these tests a suite name of their own.
class PluginEditorDialogTest : public vj::test::GuiTest
{
};

TEST_F(PluginEditorDialogTest, ADialogInTheHostsEditorAnswersKeysAndDiesWithTheEditor)
{
    auto core = std::make_unique<PanelCore>();
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditor());
    editor->setTopLeftPosition(30, 30);
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    // The cast to a reference throws if createEditor returns another type, so a wrong editor fails
    // here and not later.
    auto* panel = dynamic_cast<vj::PluginEditorComponent&>(*editor).getContent();
    ASSERT_NE(panel, nullptr);

    // The dialog is launched for the content panel, yet it must block and cover the whole editor
    // around it.
    vj::showMessageDialog("Save error", "The preset could not be saved.", juce::Justification::centred,
                          panel);
    auto* message = dynamic_cast<vj::PluginDialog*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isAlwaysOnTop());
    EXPECT_TRUE(editor->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE(editor->getScreenBounds().contains(message->getScreenBounds().getCentre()));
    writeSnapshot(*message, "message-dialog.png");
    message->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 1000));

    bool calledBack = false;
    // This container has no exit button. The dialog stays open until the editor is closed below,
    // which is the case under test.
    juce::Component::SafePointer<juce::Component> dialog(vj::launchPluginDialog(
        "Offer", juce::DocumentWindow::closeButton, new vj::ComponentContainer("offer"), 5, panel,
        juce::ModalCallbackFunction::create(
            [&calledBack, panel](int)
            {
                calledBack = true;
                panel->setName("gone");
            })));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(vj::hasModalId(dialog, 5));

    // The callback captured the panel, which goes with the editor, so from here on it must not
    // run.
    editor.reset(); // the host closes the editor with the dialog open
    EXPECT_EQ(dialog, nullptr);
    runFor(100);
    EXPECT_FALSE(calledBack);
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    // The core goes last, because an editor must not outlive its processor.
    core.reset();
}

TEST(ModalDialogs, MessageLabelsAndWaitingWheelsAreSizedFromTheText)
{
    const juce::Font font(10.0f);
    std::unique_ptr<juce::Label> label(
        vj::makeMessageLabel("one\ntwo\nthree", font, juce::Justification::left));
    EXPECT_EQ(label->getName(), "messageLabel");
    // Three lines at a font height of 10 give 39, which is 13 for each line.
    EXPECT_EQ(label->getHeight(), 39);
    // The widest line sets the width, with 2.5 percent added and the sum rounded.
    EXPECT_EQ(label->getWidth(), juce::roundToInt(font.getStringWidthFloat("three") * 1.025f));
    // Both start as true, so a false afterwards must have been written by the call. The label lets
    // clicks pass through to what lies behind it.
    bool clicks = true, childClicks = true;
    label->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);

    struct Case
    {
        const char* message;
        int wheelSide;
    };
    // Kept in a variable because the table below stores a raw pointer into its text, which must
    // stay valid through the loop. The twelve lines call for the larger wheel, 70 instead of 40.
    const juce::String tall = juce::String::repeatedString("x\n", 12);
    const Case cases[] = {{"Working", 40}, {tall.toRawUTF8(), 70}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        vj::showWaitingDialog("Wait", c.message, 3, nullptr);
        auto* dialog = dynamic_cast<juce::ResizableWindow*>(juce::Component::getCurrentlyModalComponent());
        ASSERT_NE(dialog, nullptr);
        auto* panel = dialog->getContentComponent();
        vj::WaitingWheel* wheel = nullptr;
        for (auto* child : panel->getChildren())
            if (auto* w = dynamic_cast<vj::WaitingWheel*>(child))
                wheel = w;
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->getWidth(), c.wheelSide);
        EXPECT_EQ(wheel->getHeight(), c.wheelSide);
        EXPECT_EQ(wheel->getX(), 10);
        // The animation need not be running as soon as the dialog is launched, so the test waits
        // for it.
        EXPECT_TRUE(runUntil([&] { return wheel->isAnimating(); }, 1000));
        // Ends this round's dialog and lets the loop finish it, so the next round finds its own
        // dialog as the modal one.
        vj::dismissModalComponents();
        runFor(30);
    }
}

} // namespace
