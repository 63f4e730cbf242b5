/*
 * Tests text editor creation, label and editor styles, click tests, component placement and window
 * queries. The host decides whether a plain editor or a HackedTextEditor1 is made; the latter
 * moves to the desktop while it has the focus and goes back to its parent afterwards. Tests that
 * need real focus or animation open a desktop window and wait with runUntil() or runFor(), because
 * those changes take effect over time. The rest build components or mouse events in memory and
 * compare results directly.
 */
#include "WidgetTestSupport.h"

#include "vj/gui/ClickTests.h"
#include "vj/gui/ComponentPlacement.h"
#include "vj/gui/HackedTextEditor1.h"
#include "vj/gui/LabelStyle.h"
#include "vj/gui/TextEditorStyle.h"
#include "vj/gui/WindowQueries.h"

#include <gtest/gtest.h>

namespace
{

using vj::testing::runFor;
using vj::testing::runUntil;

TEST(TextEditors, HostsThatKeepKeystrokesGetPlainEditorsAndOthersFloatingOnes)
{
    using Host = juce::PluginHostType;
    // True marks the hosts that must get a plain juce::TextEditor; the last three stand for hosts
    // that get the floating kind.
    const std::pair<Host::HostType, bool> cases[] = {
        {Host::TracktionWaveform, true},  {Host::Tracktion3, true},           {Host::TracktionGeneric, true},
        {Host::CakewalkSonar8, true},     {Host::CakewalkSonarGeneric, true}, {Host::CakewalkByBandlab, true},
        {Host::MagixSamplitude, true},    {Host::UnknownHost, false},         {Host::Reaper, false},
        {Host::SteinbergCubase10, false},
    };
    for (const auto& [host, plain] : cases)
    {
        SCOPED_TRACE(host);
        std::unique_ptr<juce::TextEditor> editor(vj::createTextEditorForHost(host, "field", 0));
        // The cast gives null for a plain editor, so the comparison yields true exactly when the
        // editor is not a floating one.
        EXPECT_EQ(dynamic_cast<vj::HackedTextEditor1*>(editor.get()) == nullptr, plain);
        EXPECT_EQ(editor->getName(), "field");
    }

    // Without a host argument the choice depends on the process running the test, which must count
    // as one that needs the floating editor.
    std::unique_ptr<juce::TextEditor> inThisProcess(vj::createTextEditor("field", '*'));
    EXPECT_NE(dynamic_cast<vj::HackedTextEditor1*>(inThisProcess.get()), nullptr);
    EXPECT_EQ(inThisProcess->getPasswordCharacter(), (juce::juce_wchar)'*');
}

TEST(TextEditors, AFocusedFloatingEditorBecomesATopLevelWindowInPlaceAndReturnsOnFocusLoss)
{
    vj::testing::DesktopWindow window({200, 200, 300, 200});
    juce::Component panel;
    panel.setBounds(20, 20, 250, 150);
    window.addAndMakeVisible(panel);
    vj::HackedTextEditor1 editor("field", 0);
    editor.setBounds(30, 40, 120, 24);
    panel.addAndMakeVisible(editor);
    juce::TextButton elsewhere("elsewhere");
    elsewhere.setBounds(160, 40, 60, 24);
    elsewhere.setWantsKeyboardFocus(true);
    panel.addAndMakeVisible(elsewhere);

    // Taken before the focus changes, because the editor then loses its parent and only screen
    // coordinates can show that it stayed in place.
    const auto screenPlace = editor.getScreenBounds();
    editor.grabKeyboardFocus();
    // The move does not have to happen within grabKeyboardFocus(), so the test waits for it. It
    // stops here on failure, since the rest assumes the editor is on the desktop.
    ASSERT_TRUE(runUntil([&] { return editor.isOnDesktop(); }, 1000));
    EXPECT_EQ(editor.getParentComponent(), nullptr);
    EXPECT_EQ(editor.getScreenBounds(), screenPlace);
    EXPECT_TRUE(runUntil([&] { return editor.hasKeyboardFocus(false); }, 1000));

    editor.insertTextAtCaret("12.5");
    EXPECT_EQ(editor.getText(), "12.5");

    // Giving the focus to a sibling is what sends the editor back. It must return to the same
    // parent at its old bounds relative to that parent, with the typed text intact.
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE(runUntil([&] { return !editor.isOnDesktop(); }, 1000));
    EXPECT_EQ(editor.getParentComponent(), &panel);
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(30, 40, 120, 24));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.getText(), "12.5");
}

TEST(TextEditors, StylesApplyFontBorderAndColours)
{
    vj::TextEditorStyle style;
    style.font = juce::Font(17.0f);
    style.border = juce::BorderSize<int>(2, 3, 4, 5);
    style.colours[juce::TextEditor::textColourId] = juce::Colours::red;
    std::unique_ptr<juce::TextEditor> editor(vj::makeTextEditor("field", style));
    EXPECT_EQ(editor->getFont().getHeight(), 17.0f);
    EXPECT_EQ(editor->getBorder(), style.border);
    EXPECT_EQ(editor->findColour(juce::TextEditor::textColourId), juce::Colours::red);

    // The style and the label only point to this look-and-feel, so it is declared before the label
    // and destroyed after it.
    juce::LookAndFeel_V4 lookAndFeel;
    vj::LabelStyle labelStyle;
    labelStyle.justification = juce::Justification::centred;
    labelStyle.interceptsMouseClicks = true;
    labelStyle.minimumHorizontalScale = 0.5f;
    labelStyle.colours[juce::Label::textColourId] = juce::Colours::green;
    labelStyle.lookAndFeel = &lookAndFeel;
    std::unique_ptr<juce::Label> label(vj::makeInfoLabel("info", labelStyle));
    EXPECT_EQ(label->getName(), "info");
    // The name given to makeInfoLabel() must not turn up as the label's text.
    EXPECT_TRUE(label->getText().isEmpty());
    EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(label->getMinimumHorizontalScale(), 0.5f);
    bool clicks = false, childClicks = false;
    // The single style flag must switch on clicks for the label and for its children alike.
    label->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_TRUE(clicks && childClicks);
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::green);
    EXPECT_EQ(&label->getLookAndFeel(), &lookAndFeel);
    label->setLookAndFeel(nullptr);
}

TEST(ClickTests, AClickCountsOnlyWhenPressAndReleaseStayInside)
{
    juce::Component button, other;
    button.setBounds(0, 0, 50, 20);
    struct Case
    {
        juce::Point<float> down, up;
        juce::ModifierKeys mods;
        bool left, right;
    };
    const auto leftButton = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto rightButton = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // The button covers 0 to 49 by 0 to 19, so a release at (49, 19) is the last point that counts
    // and (50, 19) is already outside. Pressing at (60, 5) fails although the release is inside,
    // and an event without a mouse button is neither a left nor a right click.
    const Case cases[] = {
        {{5, 5}, {10, 10}, leftButton, true, false},   {{5, 5}, {60, 10}, leftButton, false, false},
        {{60, 5}, {10, 10}, leftButton, false, false}, {{5, 5}, {49, 19}, rightButton, false, true},
        {{5, 5}, {50, 19}, rightButton, false, false}, {{5, 5}, {10, 10}, {}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.down.x << "," << c.up.x << "," << c.up.y);
        // The helper takes the release point before the press point, the reverse of the table's
        // order.
        const auto e = vj::testing::makeMouseEvent(button, c.up, c.mods, c.down);
        EXPECT_EQ(vj::isLeftClickOn(e, button), c.left);
        EXPECT_EQ(vj::isRightClickOn(e, button), c.right);
        // This component has no size, so no click can fall inside it.
        EXPECT_FALSE(vj::isLeftClickOn(e, other));
    }
    const auto e = vj::testing::makeMouseEvent(button, {30, 10}, leftButton, {25, 10});
    // Both ends must lie in the rectangle. The first covers x from 20 to 39 and holds 25 and 30;
    // the second starts at 26, so it holds the release but not the press.
    EXPECT_TRUE(vj::isLeftClickWithin(e, {20, 0, 20, 20}));
    EXPECT_FALSE(vj::isLeftClickWithin(e, {26, 0, 20, 20}));
}

TEST(ComponentPlacement, SettersKeepTheOtherDimension)
{
    juce::Component c;
    // Four different starting values make it visible if a setter overwrites a value that is not
    // its own.
    c.setBounds(1, 2, 3, 4);
    vj::setComponentWidth(c, 30);
    vj::setComponentHeight(c, 40);
    vj::setComponentX(c, 10);
    vj::setComponentY(c, 20);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
}

TEST(ComponentPlacement, AnimatedMovesReachTheirBoundsAndImmediateOnesCancelThem)
{
    vj::testing::DesktopWindow window({100, 100, 300, 300});
    juce::Component c;
    c.setBounds(0, 0, 10, 10);
    window.addAndMakeVisible(c);
    juce::ComponentAnimator animator;

    vj::setBoundsMaybeAnimated(c, {100, 100, 20, 20}, true, &animator, 200, false, 1.0, 1.0);
    EXPECT_TRUE(animator.isAnimating(&c));
    EXPECT_EQ(animator.getComponentDestination(&c), juce::Rectangle<int>(100, 100, 20, 20));
    runFor(30);
    // A repeated request for the same destination must leave the running animation going, so the
    // component is still moving after it.
    vj::setBoundsMaybeAnimated(c, {100, 100, 20, 20}, true, &animator, 200, false, 1.0, 1.0);
    EXPECT_TRUE(animator.isAnimating(&c)) << "the same destination keeps the running animation";

    // A move without animation has to cancel the running one first, or the animator would go on
    // pulling the component towards the old destination.
    vj::setBoundsMaybeAnimated(c, {5, 6, 7, 8}, false, &animator, 0, false, 1.0, 1.0);
    EXPECT_FALSE(animator.isAnimating(&c));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 6, 7, 8));

    // The animation is given 100 ms and the wait up to 2000, so a slow machine does not fail the
    // test.
    vj::setBoundsMaybeAnimated(c, {50, 50, 10, 10}, true, &animator, 100, false, 1.0, 1.0);
    EXPECT_TRUE(runUntil([&] { return !animator.isAnimating(&c); }, 2000));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(50, 50, 10, 10));
    window.removeChildComponent(&c);
}

TEST(WindowQueries, TheForegroundTestFollowsTheWindowThatHasTheFocus)
{
    EXPECT_EQ(vj::getTopLevelWindowHandle(nullptr), nullptr);

    vj::testing::DesktopWindow window({100, 100, 200, 200}), other({400, 100, 100, 100});
    juce::Component child;
    child.setBounds(10, 10, 50, 50);
    window.addAndMakeVisible(child);
    juce::TextButton focusable("f");
    focusable.setBounds(80, 10, 50, 20);
    focusable.setWantsKeyboardFocus(true);
    window.addAndMakeVisible(focusable);

    // The handle of a window that is already top-level must come back unchanged.
    auto* top = window.getPeer()->getNativeHandle();
    EXPECT_EQ(vj::getTopLevelWindowHandle(top), top);

    EXPECT_FALSE(vj::isInForegroundWindow(juce::Component())) << "no window at all";
    // The focus goes to a sibling of the child, so the child can pass only because both share a
    // top-level window, not because it has the focus itself.
    focusable.grabKeyboardFocus();
    ASSERT_TRUE(runUntil([&] { return focusable.hasKeyboardFocus(false); }, 1000));
    EXPECT_TRUE(vj::isInForegroundWindow(window));
    EXPECT_TRUE(vj::isInForegroundWindow(child)) << "same top-level window as the focused one";
    EXPECT_FALSE(vj::isInForegroundWindow(other));
    window.removeChildComponent(&child);
    window.removeChildComponent(&focusable);
}

} // namespace
