/*
 * Drives hit areas, delegated painting and timer callbacks by direct calls, so neither a window
 * nor a running message loop is needed. Small local types combine the hit area with a component or
 * a look-and-feel, because the default mode gets its answer from the look-and-feel of the
 * component it belongs to.
 */
#include "vj/gui/box/LambdaTimer.h"
#include "vj/gui/box/PaintableComponent.h"
#include "vj/gui/box/SettableHitArea.h"

#include <gtest/gtest.h>

namespace
{
struct HitComponent : juce::Component, vj::SettableHitArea
{
};

struct HitLookAndFeel : juce::LookAndFeel_V4, vj::SettableHitArea
{
};

// Calls through the hit area base. A HitComponent inherits a hitTest from both of its bases, so
// calling it directly on the component would be ambiguous.
bool hits(const vj::SettableHitArea& area, int x, int y)
{
    return area.hitTest(x, y);
}

struct CountingDelegate : vj::PaintDelegate
{
    void paint(juce::Component&, juce::Graphics&) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST(SettableHitArea, CircleAndRectangleModesHitInsideTheirShape)
{
    HitComponent button;
    button.setBounds(0, 0, 40, 40);
    button.setHitCircle({10.0f, 10.0f}, 5.0f);
    // The offset (3, 4) is exactly 5 from the centre, so the rim counts as a hit. The offset (4,
    // 4) is about 5.7 away and misses.
    EXPECT_TRUE(hits(button, 13, 14));
    EXPECT_FALSE(hits(button, 14, 14));
    EXPECT_EQ(button.getHitCentre(), juce::Point<float>(10.0f, 10.0f));

    button.setHitRectangle({5, 5, 10, 10});
    // The near edges belong to the rectangle and the far ones do not: 5 to 14 hit, 15 misses.
    EXPECT_TRUE(hits(button, 5, 5));
    EXPECT_TRUE(hits(button, 14, 14));
    EXPECT_FALSE(hits(button, 15, 5));
    EXPECT_EQ(button.getHitCentre(), juce::Point<float>(10.0f, 10.0f));

    button.setHitMode(vj::SettableHitArea::wholeArea);
    EXPECT_TRUE(hits(button, 39, 39));
    EXPECT_EQ(button.getHitCentre(), juce::Point<float>(20.0f, 20.0f));
}

TEST(SettableHitArea, TheDefaultModeAsksTheLookAndFeel)
{
    HitComponent slider;
    slider.setBounds(0, 0, 40, 40);
    juce::LookAndFeel_V4 plain;
    slider.setLookAndFeel(&plain);
    EXPECT_TRUE(hits(slider, 1, 1)) << "a look-and-feel without a hit area hits everywhere";
    EXPECT_EQ(slider.getHitCentre(), juce::Point<float>(20.0f, 20.0f));

    HitLookAndFeel shaped;
    shaped.setHitRectangle({5, 5, 10, 10});
    slider.setLookAndFeel(&shaped);
    EXPECT_TRUE(hits(slider, 5, 5));
    EXPECT_FALSE(hits(slider, 15, 5));
    EXPECT_EQ(slider.getHitCentre(), juce::Point<float>(10.0f, 10.0f));

    HitLookAndFeel deferring;
    slider.setLookAndFeel(&deferring);
    EXPECT_TRUE(hits(slider, 39, 0)) << "a look-and-feel that itself defers hits everywhere";
    // The look-and-feels are declared after the slider and are destroyed before it, so the slider
    // has to let go of them first.
    slider.setLookAndFeel(nullptr);

    // Without a component there is no look-and-feel to ask and no size to measure, so even
    // negative coordinates hit and the centre is the origin.
    vj::SettableHitArea loose;
    EXPECT_TRUE(hits(loose, -5, -5));
    EXPECT_EQ(loose.getHitCentre(), juce::Point<float>());
}

TEST(PaintableComponent, PaintsThroughItsDelegateOnly)
{
    vj::PaintableComponent component("panel");
    component.setBounds(0, 0, 4, 4);
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);

    // The return value tells whether a delegate did the painting. Without one it is false, and a
    // plain paint call must still be harmless.
    EXPECT_FALSE(component.paintWithDelegate(component, g));
    component.paint(g);

    CountingDelegate delegate;
    component.setPaintDelegate(&delegate);
    EXPECT_TRUE(component.paintWithDelegate(component, g));
    component.paint(g);
    EXPECT_EQ(delegate.calls, 2);
}

TEST(LambdaTimer, RunsItsCallbackAndNothingWithoutOne)
{
    vj::LambdaTimer timer;
    timer.timerCallback();

    int calls = 0;
    timer.setCallback([&] { ++calls; });
    timer.timerCallback();
    EXPECT_EQ(calls, 1);
}
