/*
 * Drives the editor's controls with simulated mouse input and host changes, and checks parameters
 * and widgets in both directions. The table from controls() feeds the two broad tests, which first
 * set the revision and mid/side mode a row needs and then fetch its widget. The remaining tests
 * cover single behaviours: the compression curves, mask hit testing, the gain label, solo buttons,
 * LEDs and meters. Host changes and hover effects arrive with a delay, so those tests let time
 * pass with runFor() or runUntil() before they judge the result.
 */
#include "EditorTestSupport.h"

namespace
{
using editor_test::EditorTest;
using editor_test::HostListener;
using editor_test::runFor;
using editor_test::runUntil;

// Decides how a test operates the control, and how many steps its parameter has: three for a radio
// row, two for a toggle.
enum class Kind
{
    knob,
    toggle,
    radio
};

// One row of the table. The revision and midSide values are the state in which the widget is
// showing; radioValue is the value its button selects and is not used by other kinds. The widget
// is a function because the table is built without an editor.
struct Control
{
    juce::String parameter;
    int revision;
    bool midSide;
    Kind kind;
    float radioValue;
    std::function<juce::Component&(const Editor&)> widget;
};

using P = Editor::Panel;

// The pointer to member picks the knob, so one function serves all the knobs of a strip. The
// lambda captures by value because it is called after this function has returned.
std::function<juce::Component&(const Editor&)> stripKnob(P panel, bool side,
                                                         Editor::KnobHolder Editor::Strip::*holder)
{
    return [=](const Editor& e) -> juce::Component& { return *(e.getStrip(panel, side).*holder).knob; };
}

std::function<juce::Component&(const Editor&)> stripSwitch(P panel, bool side,
                                                           Editor::SwitchHolder Editor::Strip::*holder)
{
    return [=](const Editor& e) -> juce::Component& { return *(e.getStrip(panel, side).*holder).button; };
}

std::function<juce::Component&(const Editor&)> masterKnob(Editor::KnobHolder Editor::MasterSection::*holder)
{
    return [=](const Editor& e) -> juce::Component& { return *(e.getMasterSection().*holder).knob; };
}

// Builds 41 rows: for each of the two sides 6 for the VU strip and 5 each for the other two
// strips, then 9 for the master section.
std::vector<Control> controls()
{
    using S = Editor::Strip;
    using M = Editor::MasterSection;
    std::vector<Control> table;
    for (const auto panel : {P::vuPanel, P::xtPanel, P::aPanel})
    {
        for (const bool side : {false, true})
        {
            // The side strip has parameters of its own, "side_threshold" beside "threshold". The
            // panel value also goes into the row's revision field, since the revision selects
            // which panel is shown.
            const juce::String prefix = side ? "side_" : "";
            auto name = [prefix](const char* n) { return prefix + n; };
            table.push_back(
                {name("threshold"), panel, side, Kind::knob, 0, stripKnob(panel, side, &S::threshold)});
            table.push_back(
                {name("compression"), panel, side, Kind::knob, 0, stripKnob(panel, side, &S::compression)});
            table.push_back(
                {name("out_gain"), panel, side, Kind::knob, 0, stripKnob(panel, side, &S::outGain)});
            if (panel == P::vuPanel)
            {
                // Each button gets a row of its own; v is captured by value, so the row keeps its
                // index after the loop has moved on.
                for (int v = 0; v < 3; ++v)
                    table.push_back({name("vu_meter_mode"), panel, side, Kind::radio, (float)v,
                                     [=](const Editor& e) -> juce::Component& {
                                         return *e.getStrip(panel, side).vuMeterModeButtons[(size_t)v].button;
                                     }});
            }
            else
            {
                table.push_back({name("overeasy"), panel, side, Kind::toggle, 0,
                                 stripSwitch(panel, side, &S::overEasySwitch)});
                table.push_back({name("meter_mode"), panel, side, Kind::toggle, 0,
                                 stripSwitch(panel, side, &S::meterModeSwitch)});
            }
        }
    }
    table.push_back({"in_level", 1, false, Kind::knob, 0, masterKnob(&M::inLevel)});
    table.push_back({"parallel", 1, false, Kind::knob, 0, masterKnob(&M::parallel)});
    table.push_back({"out_level", 1, false, Kind::knob, 0, masterKnob(&M::outLevel)});
    table.push_back({"harmonics", 1, false, Kind::knob, 0, masterKnob(&M::harmonics)});
    table.push_back({"lf_sens", 1, false, Kind::knob, 0, masterKnob(&M::lfSens)});
    table.push_back({"mid_side_mode", 1, false, Kind::toggle, 0, [](const Editor& e) -> juce::Component& {
                         return *e.getMasterSection().midSideSwitch.button;
                     }});
    for (int v = 0; v < 3; ++v)
        table.push_back({"revision", 1, false, Kind::radio, (float)v,
                         [=](const Editor& e) -> juce::Component&
                         { return *e.getMasterSection().revisionButtons[(size_t)v].button; }});
    return table;
}

// Matches part of the name, so "meter_mode", "vu_meter_mode" and their "side_" forms are all
// excluded from the host checks.
bool isHostParameter(const juce::String& name)
{
    return !name.contains("meter_mode");
}

TEST_F(EditorTest, EveryControlMovesItsParameterThroughTheMouse)
{
    for (const auto& c : controls())
    {
        set("revision", (float)c.revision);
        set("mid_side_mode", c.midSide ? 1.0f : 0.0f);
        // Fetched after the revision and mode are set, because the next check needs the widget to
        // be showing.
        auto& widget = c.widget(*editor);
        ASSERT_TRUE(widget.isShowing()) << c.parameter;
        EXPECT_EQ(widget.getName(), c.parameter);

        HostListener host(*processor);
        const juce::String what = c.parameter + " " + juce::String(c.radioValue);
        switch (c.kind)
        {
        case Kind::knob:
        {
            // Starting near the bottom leaves room for the upward drag; a knob already at its
            // maximum could not rise.
            core->setParameterNormalised(ref(c.parameter), 0.1f, true);
            const float before = normalised(c.parameter);
            dragUp(hitPointOf(widget), 120.0f);
            EXPECT_GT(normalised(c.parameter), before + 0.05f) << what;
            break;
        }
        case Kind::toggle:
        {
            // Compares with the state found, so the row works whether the switch starts on or off.
            const bool before = value(c.parameter) > 0.5f;
            click(hitPointOf(widget));
            EXPECT_EQ(value(c.parameter) > 0.5f, !before) << what;
            break;
        }
        case Kind::radio:
        {
            // Starts from a different choice, 1 for button 0 and 0 for the others, so the click
            // has to change something.
            const float other = c.radioValue == 0.0f ? 1.0f : 0.0f;
            set(c.parameter, other);
            ASSERT_FALSE(dynamic_cast<juce::Button&>(widget).getToggleState()) << what;
            click(hitPointOf(widget));
            EXPECT_EQ(value(c.parameter), c.radioValue) << what;
            EXPECT_TRUE(dynamic_cast<juce::Button&>(widget).getToggleState()) << what;
            break;
        }
        }
        if (isHostParameter(c.parameter))
        {
            EXPECT_TRUE(host.heard(c.parameter)) << what;
        }
    }
}

TEST_F(EditorTest, AHostChangeMovesTheWidget)
{
    for (const auto& c : controls())
    {
        if (!isHostParameter(c.parameter))
            continue;
        set("revision", (float)c.revision);
        set("mid_side_mode", c.midSide ? 1.0f : 0.0f);
        if (c.kind == Kind::radio)
            set(c.parameter, c.radioValue == 0.0f ? 1.0f : 0.0f);
        runFor(30); // the host hears the core's own changes first
        auto& widget = c.widget(*editor);
        juce::AudioProcessorParameter* hostParameter = nullptr;
        // The host knows the parameter by its name with "ta" in front, for example "tathreshold".
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p);
                withId != nullptr && withId->paramID == "ta" + c.parameter)
                hostParameter = p;
        ASSERT_NE(hostParameter, nullptr) << c.parameter;

        if (c.kind == Kind::knob)
        {
            auto& slider = dynamic_cast<juce::Slider&>(widget);
            for (const float target : {0.25f, 0.9f})
            {
                hostParameter->setValueNotifyingHost(target);
                EXPECT_TRUE(
                    runUntil([&] { return std::abs(normalised(c.parameter) - target) < 1e-3f; }, 2000))
                    << c.parameter;
                // A compression knob's position is not its parameter value. On the VU panel a
                // target of 0.9 lies above the knob's range, and the expected position is its end,
                // 1.0.
                double expected = target;
                if (c.parameter.endsWith("compression"))
                    expected = c.revision == 0 ? Editor::vuCompressionToSlider(target)
                                               : Editor::stripCompressionToSlider(target);
                // Comparing the proportion of the length takes the slider's own range and skew out
                // of the comparison.
                EXPECT_NEAR(slider.valueToProportionOfLength(slider.getValue()), expected, 1e-3)
                    << c.parameter;
            }
        }
        else
        {
            auto& button = dynamic_cast<juce::Button&>(widget);
            // The host value is the step divided by the number of steps less one: a radio row uses
            // 0, 0.5 and 1, a toggle 0 and 1.
            const int states = c.kind == Kind::radio ? 3 : 2;
            const float target = c.kind == Kind::radio ? c.radioValue : 1.0f;
            const float other = target == 0.0f ? 1.0f : 0.0f;
            hostParameter->setValueNotifyingHost(other / (float)(states - 1));
            // The other state has to reach the core first; otherwise the button might be on
            // already and the second change would prove nothing.
            EXPECT_TRUE(runUntil([&] { return value(c.parameter) == other; }, 2000)) << c.parameter;
            EXPECT_FALSE(button.getToggleState()) << c.parameter;
            hostParameter->setValueNotifyingHost(target / (float)(states - 1));
            EXPECT_TRUE(runUntil([&] { return button.getToggleState(); }, 2000))
                << c.parameter << " " << target;
            if (c.parameter == "mid_side_mode")
                set("mid_side_mode", 0.0f);
        }
    }
}

TEST_F(EditorTest, CompressionKnobsReachTheirParts)
{
    // A slider position with the parameter value that each of the two mappings must give for it.
    struct Case
    {
        double slider;
        float vu, strip;
    };
    // The VU values are the slider times 0.72, so 0.5 gives 0.36. The strip curve is squared at
    // 0.5: 0.72 times (0.5 / 0.72) squared is about 0.347. At 0.72 position and value are equal,
    // and at 1.0 the strip reaches the full parameter.
    for (const auto& c : {Case{0.0, 0.0f, 0.0f}, Case{0.5, 0.36f, 0.72f * (0.5f / 0.72f) * (0.5f / 0.72f)},
                          Case{0.72, 0.5184f, 0.72f}, Case{1.0, 0.72f, 1.0f}})
    {
        EXPECT_NEAR(Editor::vuCompressionToParameter(c.slider), c.vu, 1e-5f) << c.slider;
        EXPECT_NEAR(Editor::stripCompressionToParameter(c.slider), c.strip, 1e-5f) << c.slider;
        EXPECT_NEAR(Editor::stripCompressionToSlider(c.strip), c.slider, 1e-5) << c.slider;
    }
    EXPECT_NEAR(Editor::stripCompressionToParameter(0.5), 0.347f, 1e-3f);
    // 0.9 is more than the 0.72 that the VU knob can set, so the position stays at the end of its
    // travel.
    EXPECT_EQ(Editor::vuCompressionToSlider(0.9f), 1.0);

    // Dragging the VU knob all the way up stops at 0.72 of the parameter.
    set("revision", 0.0f);
    core->setParameterNormalised(ref("compression"), 0.0f, true);
    dragUp(hitPointOf(*editor->getStrip(P::vuPanel, false).compression.knob), 600.0f);
    EXPECT_NEAR(normalised("compression"), 0.72f, 1e-4f);
    set("revision", 2.0f);
    // The strip knob acts on the same parameter without that limit, so a long drag takes it to
    // 1.0.
    dragUp(hitPointOf(*editor->getStrip(P::aPanel, false).compression.knob), 600.0f);
    EXPECT_NEAR(normalised("compression"), 1.0f, 1e-4f);
}

TEST_F(EditorTest, KnobClicksFollowTheOpaquePixelsOfTheMask)
{
    set("revision", 1.0f);
    auto& knob = *editor->getStrip(P::xtPanel, false).threshold.knob;
    // The mask comes from the box behind the knob's own look and feel. The cast to a reference
    // throws if the knob uses another kind.
    const auto& mask =
        dynamic_cast<vj::box::LookAndFeelBase&>(knob.getLookAndFeel()).getBox().getHitTestImage();
    ASSERT_FALSE(mask.isNull());
    EXPECT_FALSE(knob.hitTest(0, 0)) << "the corner of a round knob is transparent";
    EXPECT_TRUE(knob.hitTest(knob.getWidth() / 2, knob.getHeight() / 2));

    // A drag that starts on the transparent corner leaves the knob alone.
    core->setParameterNormalised(ref("threshold"), 0.3f, true);
    dragUp(at(knob, {1, knob.getHeight() - 2}), 100.0f);
    EXPECT_FLOAT_EQ(normalised("threshold"), 0.3f);
    // The same drag from an opaque point does move the knob, so it was the starting point that
    // made the first one ineffective.
    dragUp(hitPointOf(knob), 100.0f);
    EXPECT_GT(normalised("threshold"), 0.3f);

    // A solo button takes clicks anywhere in its square.
    auto& solo = *editor->getStrip(P::xtPanel, false).soloButton;
    EXPECT_EQ(solo.getBounds(), juce::Rectangle<int>(450, 14, 29, 29));
    EXPECT_TRUE(solo.hitTest(0, 0));
    // In a square of 29 pixels, 28 is the last one, so the two points are opposite corners.
    EXPECT_TRUE(solo.hitTest(28, 28));
}

TEST_F(EditorTest, OutputGainLabelShowsOnlyWhileTheKnobIsDragged)
{
    set("revision", 2.0f);
    const auto& holder = editor->getStrip(P::aPanel, false).outGain;
    ASSERT_NE(holder.label, nullptr);
    EXPECT_FALSE(holder.label->isVisible());
    const auto from = hitPointOf(*holder.knob);
    // Press, drag and release are sent one by one because the label has to be examined while the
    // button is still down.
    send(from, juce::ModifierKeys::leftButtonModifier);
    send(from.translated(0.0f, -30.0f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE(holder.label->isVisible());
    EXPECT_TRUE(holder.label->getText().endsWith("dB")) << holder.label->getText();
    EXPECT_TRUE(holder.label->getParentComponent()->getLocalBounds().contains(holder.label->getBounds()))
        << "the label is inside the strip";
    // No modifiers at the same position means the button was released.
    send(from.translated(0.0f, -30.0f), 0);
    EXPECT_FALSE(holder.label->isVisible());
}

TEST_F(EditorTest, SoloButtonsShowOnHoverInMidSideModeAndHideAfterTheDelay)
{
    set("revision", 0.0f);
    set("mid_side_mode", 1.0f);
    auto& side = editor->getStrip(P::vuPanel, true);
    auto& knob = *side.outGain.knob;
    ASSERT_FALSE(side.soloButton->isVisible());

    // Hovering over a knob of the side strip brings up that strip's button, and the mid strip's
    // stays hidden.
    move(hitPointOf(knob));
    EXPECT_TRUE(runUntil([&] { return side.soloButton->isVisible(); }, 1000));
    EXPECT_FALSE(editor->getStrip(P::vuPanel, false).soloButton->isVisible());

    // Onto the button itself: it stays, and a click turns the side solo on.
    move(hitPointOf(*side.soloButton));
    // Longer than the 200 ms hide delay, so a button that is still visible shows that resting on
    // it counts as hovering over the strip.
    runFor(300);
    ASSERT_TRUE(side.soloButton->isVisible());
    click(hitPointOf(*side.soloButton));
    EXPECT_EQ(value("side_solo"), 1.0f);

    // Away: an active solo stays shown; once off it hides 200 ms after the mouse left.
    move({2.0f, 2.0f});
    runFor(350);
    EXPECT_TRUE(side.soloButton->isVisible());
    set("side_solo", 0.0f);
    // The mouse goes back over the strip and leaves again, so the delay is measured from a known
    // moment: at 100 ms the button must still be there, and later it must go.
    move(hitPointOf(knob));
    runFor(50);
    move({2.0f, 2.0f});
    runFor(100);
    EXPECT_TRUE(side.soloButton->isVisible()) << "hidden before the delay";
    EXPECT_TRUE(runUntil([&] { return !side.soloButton->isVisible(); }, 1000));

    // Left/right mode: hovering never shows a solo button, and leaving mid/side hides them.
    set("mid_side_mode", 0.0f);
    auto& mid = editor->getStrip(P::vuPanel, false);
    move(hitPointOf(*mid.outGain.knob));
    runFor(100);
    EXPECT_FALSE(mid.soloButton->isVisible());
}

TEST_F(EditorTest, AnActiveSoloIsShownWithoutHovering)
{
    set("revision", 1.0f);
    set("mid_side_mode", 1.0f);
    set("mid_solo", 1.0f);
    // Just the strip whose solo is on shows its button. Leaving mid/side mode hides it even though
    // the solo is still set.
    EXPECT_TRUE(editor->getStrip(P::xtPanel, false).soloButton->isVisible());
    EXPECT_FALSE(editor->getStrip(P::xtPanel, true).soloButton->isVisible());
    set("mid_side_mode", 0.0f);
    EXPECT_FALSE(editor->getStrip(P::xtPanel, false).soloButton->isVisible());
    set("mid_solo", 0.0f);
}

TEST_F(EditorTest, MeterModeLedsAndSpritesFollowTheirParameters)
{
    for (const auto panel : {P::xtPanel, P::aPanel})
    {
        // The test does not switch the revision to the panel. That works because isVisible()
        // reports a component's own flag, whereas isShowing() would also depend on its parents.
        const auto& strip = editor->getStrip(panel, false);
        for (const float mode : {0.0f, 1.0f})
        {
            set("meter_mode", mode);
            // The two LEDs are always opposite: mode 0 puts the first on frame 1 and the second on
            // frame 0, and mode 1 swaps them.
            EXPECT_EQ(strip.meterModeLeds[0].sprite->getFrame(), mode == 0.0f ? 1 : 0);
            EXPECT_EQ(strip.meterModeLeds[1].sprite->getFrame(), mode == 0.0f ? 0 : 1);
            EXPECT_EQ(strip.meters[0].sprite->isVisible(), mode == 0.0f);
            EXPECT_EQ(strip.meters[1].sprite->isVisible(), mode == 1.0f);
            // The third meter does not depend on the mode.
            EXPECT_TRUE(strip.meters[2].sprite->isVisible());
        }
        set("overeasy", 1.0f);
        EXPECT_EQ(strip.overEasyLed.sprite->getFrame(), 1);
        set("overeasy", 0.0f);
        EXPECT_EQ(strip.overEasyLed.sprite->getFrame(), 0);
    }
    const auto& vu = editor->getStrip(P::vuPanel, true);
    for (int mode = 0; mode < 3; ++mode)
    {
        set("side_vu_meter_mode", (float)mode);
        // The mode is the index of the one visible meter, so mode 2 shows meter 2 and hides 0 and
        // 1.
        for (int meter = 0; meter < 3; ++meter)
            EXPECT_EQ(vu.meters[(size_t)meter].sprite->isVisible(), meter == mode) << mode;
    }
}

} // namespace
