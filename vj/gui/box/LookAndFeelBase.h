#pragma once

#include "vj/gui/box/Box.h"

#include <optional>

namespace vj::box
{

/** A look-and-feel bound to one asset box: it draws one of the box's images, whole, at the
    widget's origin, and its clickable area follows the box's "_hit_test" mask.

    Only the alpha of the disabled colour is used: it is the opacity of a disabled widget
    that has no image of its own for the disabled state. */
class LookAndFeelBase : public juce::LookAndFeel_V4
{
public:
    /** The framework's disabled colour; black at alpha 0.5 unless a widget or owner sets it. */
    static constexpr int disabledColourId = 0x2000a000;

    /** A negative unload delay keeps the box's decoded images when this is destroyed. */
    LookAndFeelBase(Box& box, int unloadDelaySeconds);
    ~LookAndFeelBase() override;

    Box& getBox() const noexcept { return box_; }
    int getUnloadDelaySeconds() const noexcept { return unloadDelaySeconds_; }

    /** Component-local point; true everywhere when the box has no hit-test image, otherwise
        where the mask has a fully opaque pixel. */
    virtual bool hitTest(juce::Component& component, int x, int y);

    /** A rectangle at the point with the size of the hit-test image (empty without one). */
    juce::Rectangle<int> getHitAreaAt(juce::Point<int> topLeft) const;
    /** The box's hit-test bounds moved by the component's position in its parent, or the
        component's bounds when the box has none. */
    juce::Rectangle<int> getHitTestBoundsFor(const juce::Component& component) const;
    /** The hit-test bounds moved by the point, or a zero-size rectangle at the point. */
    juce::Rectangle<int> getHitTestBoundsAt(juce::Point<int> point) const;

    /** Draws the image at the point (the widget's origin by default): at full opacity when the
        widget is enabled or the image is its own disabled image, otherwise at the alpha of the
        widget's disabled colour. */
    static void drawWidgetImage(juce::Graphics& g, const juce::Component& widget, const ScaledImage& image,
                                bool isDisabledImage = false, juce::Point<int> position = {});
    /** The frame of a position in 0..1 among n frames, rounded to the nearest frame; -1 when
        the position gives no frame. */
    static int chooseFrame(float position, int numFrames);

private:
    Box& box_;
    juce::int32 unloadDelaySeconds_;
};

/** The hit-test bounds of the component's box look-and-feel, else its local bounds. */
juce::Rectangle<int> getHitTestBoundsOf(juce::Component& component);
/** The hit-test bounds of the component's box look-and-feel; none when it has none or the
    look-and-feel is not a box look-and-feel. */
std::optional<juce::Rectangle<int>> getBoxHitTestBounds(juce::Component& component);

} // namespace vj::box
