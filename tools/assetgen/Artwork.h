#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace assetgen
{

/** Every bitmap is drawn at twice the logical resolution. */
constexpr int kScale = 2;

/** The typefaces the artwork is lettered with. */
struct Fonts
{
    juce::Typeface::Ptr regular, semibold, bold, hand;

    juce::Font sans(float height, bool strong = true) const;
};

/** One named image of an asset box. Names follow the box rules: digits only for frames. */
struct NamedImage
{
    juce::String name;
    vj::ScaledImage image;
};

/** A blank image and a context that draws in its logical units. */
struct Canvas
{
    Canvas(int width, int height);

    vj::ScaledImage image;
    std::unique_ptr<juce::Graphics> g;
};

/** A mask whose pixels are fully opaque where inside() holds for the pixel's centre and fully
    transparent elsewhere (no antialiasing, alpha exactly 0 or 255). */
vj::ScaledImage makeMask(int width, int height, const std::function<bool(float x, float y)>& inside);
vj::ScaledImage makeCircleMask(int size, float radius);
vj::ScaledImage makeRectMask(int width, int height, juce::Rectangle<float> area);

enum class KnobStyle
{
    vuBakelite,
    revisionA,
    master,
    masterSmall
};

/** The frames of a rotary knob turning through 270 degrees. */
std::vector<NamedImage> drawKnobFrames(int size, int numFrames, KnobStyle style);
float knobBodyRadius(int size, KnobStyle style);

/** Two frames: dark (0) and lit (1). */
std::vector<NamedImage> drawLedFrames(int size, juce::Colour colour);

/** Horizontal LED ladders: level fills from the left, gain reduction from the right. */
std::vector<NamedImage> drawLevelMeterFrames(int width, int height, int numFrames);
std::vector<NamedImage> drawGainReductionFrames(int width, int height, int numFrames);

/** The needle of the VU meter over a window of width x height. */
std::vector<NamedImage> drawNeedleFrames(int width, int height, int numFrames);
juce::Point<float> needlePivot(int width, int height);
float needleAngleForFrame(float frame, int numFrames);

enum class ButtonStyle
{
    vuPush,
    xtSquare,
    aRubber,
    masterSelect,
    solo
};

/** The state images of a push switch: "<on>", "<off>", their "_over" forms and "mid" (pressed),
    drawn inside area of an image of width x height; the rest stays transparent. */
std::vector<NamedImage> drawSwitchImages(int width, int height, juce::Rectangle<float> area,
                                         ButtonStyle style, const juce::String& onName,
                                         const juce::String& offName, const juce::String& legend,
                                         const Fonts& fonts);

/** The bat-handle toggle of the mid/side switch: "up", "down", over forms and "mid". */
std::vector<NamedImage> drawToggleImages(int width, int height);

/** The cap of a vertical fader, "vthumb", drawn over cap inside a transparent border, and the
    "_hit_test" mask of the cap. */
std::vector<NamedImage> drawFaderThumbImages(int width, int height, juce::Rectangle<float> cap);

/** The paper tape of scribble notes. */
std::vector<NamedImage> drawTapeImages(int height);

/** The panel backgrounds; they know where the editor places its widgets. */
vj::ScaledImage drawVuPanel(const Fonts& fonts);
vj::ScaledImage drawXtPanel(const Fonts& fonts);
vj::ScaledImage drawAPanel(const Fonts& fonts);
vj::ScaledImage drawMasterPanel(const Fonts& fonts);

/** The trash-can icon of the preset panels. */
juce::String trashIconSvg();

} // namespace assetgen
