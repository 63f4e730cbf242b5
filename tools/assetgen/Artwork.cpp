/*
 * Paints the editor's pictures in code: panels, frames for knobs, LEDs, meters and buttons, strips
 * of tape and an icon. Everything is drawn in logical units on a Canvas that holds kScale pixels
 * per unit, from back to front. The functions for controls and meters return named images that end
 * with a "_hit_test" mask. The scales printed on the panels and the frames that move over them
 * share dB tables, angles and layout constants, so a change to one side has to suit the other.
 * Textures take fixed random seeds, so a repeated run paints the same picture.
 */
#include "Artwork.h"

#include "Layout.h"

#include <cmath>

namespace assetgen
{

namespace
{
using juce::Colour;
using juce::Point;
using juce::Rectangle;
constexpr float pi = juce::MathConstants<float>::pi;

const Colour panelText(0xffd8d4c8);
const Colour accent(0xffeb6046);

/** {dB, frame} points that the editor uses to turn levels into frames. */
struct DbPoint
{
    // A table needs at least two points, in rising order of dB, since both lookups below work on
    // neighbouring pairs.
    float db, frame;
};
// The needle's frames rise with the level from 0 to 256, unevenly: 42 frames for the first 10 dB,
// but only 7 from -1 to 0 dB.
const DbPoint vuNeedleTable[] = {{-40, 0},  {-30, 42}, {-20, 84}, {-15, 106}, {-10, 127},
                                 {-8, 135}, {-6, 144}, {-5, 149}, {-4, 154},  {-3, 156},
                                 {-2, 160}, {-1, 164}, {0, 171},  {1, 174},   {2, 178},
                                 {4, 186},  {6, 197},  {10, 214}, {20, 256}};
// Level -40 dB already stands at frame 13, so the frames below have no level of their own;
// dbForFrame gives -40 for them.
const DbPoint stripMeterTable[] = {{-40, 13}, {-30, 26}, {-20, 39}, {-15, 52}, {-10, 65}, {-8, 78}, {-6, 91},
                                   {-5, 104}, {-4, 117}, {-3, 130}, {-2, 143}, {-1, 156}, {0, 169}, {1, 183},
                                   {2, 201},  {4, 215},  {6, 229},  {10, 243}, {20, 256}};
// Frames fall as the dB value rises towards 0: the more gain is taken away, the higher the frame,
// up to 156 at -40 dB.
const DbPoint ledMeterTable[] = {{-40, 156}, {-30, 144}, {-20, 131}, {-15, 118}, {-10, 105}, {-8, 92},
                                 {-6, 79},   {-5, 66},   {-4, 53},   {-3, 40},   {-2, 27},   {-1, 14}};

// Interpolates linearly between the two points around the level. A level outside the table is not
// clamped but extended along the first or last pair.
template <size_t N> float frameForDb(const DbPoint (&table)[N], float db)
{
    // Starts at the last pair and walks down until the level lies above the pair's lower point. In
    // the needle table -7 dB stops at {-8, 135} and {-6, 144}, which gives 135 + 9 * 1 / 2 =
    // 139.5.
    size_t i = N - 2;
    while (i > 0 && db <= table[i].db)
        --i;
    const auto& a = table[i];
    const auto& b = table[i + 1];
    return a.frame + (b.frame - a.frame) * (db - a.db) / (b.db - a.db);
}

// The inverse of frameForDb, except that it clamps to the ends of the table instead of extending
// it.
template <size_t N> float dbForFrame(const DbPoint (&table)[N], float frame)
{
    for (size_t i = 0; i + 1 < N; ++i)
    {
        // Either direction of the pair is accepted. In the strip table frame 208 lies between {2,
        // 201} and {4, 215}, so the level is 2 + 2 * 7 / 14 = 3 dB.
        const auto& a = table[i];
        const auto& b = table[i + 1];
        if ((frame >= a.frame && frame <= b.frame) || (frame <= a.frame && frame >= b.frame))
            return a.db + (b.db - a.db) * (frame - a.frame) / (b.frame - a.frame);
    }
    // The choice of end relies on frames that rise with dB, as they do in the strip table that is
    // looked up here.
    return frame < table[0].frame ? table[0].db : table[N - 1].db;
}

juce::String frameName(int index, int count)
{
    // Leading zeros make the order of the names the order of the frames. Up to 1,000 frames the
    // highest index is 999, so three digits do; index 7 becomes "007".
    return juce::String(index).paddedLeft('0', count > 1000 ? 4 : 3);
}

juce::Path circle(Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse(centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

// The centre is that of the gradient, not of the path: callers shift it up and to the left to
// place the highlight there. The outer colour is reached at the radius and continues beyond it.
void fillRadial(juce::Graphics& g, const juce::Path& path, Colour inner, Colour outer, Point<float> centre,
                float radius)
{
    g.setGradientFill(juce::ColourGradient(inner, centre, outer, centre.translated(radius, 0.0f), true));
    g.fillPath(path);
}

// The gradient spans the area and not the bounds of the path, so a path smaller than the area
// shows just its share of the colours.
void fillVertical(juce::Graphics& g, const juce::Path& path, Colour top, Colour bottom, Rectangle<float> area)
{
    g.setGradientFill(juce::ColourGradient(top, area.getTopLeft(), bottom, area.getBottomLeft(), false));
    g.fillPath(path);
}

// To be called before the shape itself is painted, because the shadow also fills the ground under
// the shape. DropShadow takes a whole radius, which must be above 0 after rounding.
void softShadow(juce::Graphics& g, const juce::Path& path, float radius, Point<int> offset, float alpha)
{
    juce::DropShadow(juce::Colours::black.withAlpha(alpha), juce::roundToInt(radius), offset)
        .drawForPath(g, path);
}

/** A fine brushed-metal or grain texture over an area, from a fixed seed. */
void grain(juce::Graphics& g, Rectangle<float> area, Colour colour, float strength, int seed, bool horizontal)
{
    // The same seed gives the same lines, so the picture does not change from run to run.
    juce::Random random(seed);
    const float step = 0.5f;
    for (float p = horizontal ? area.getY() : area.getX();
         p < (horizontal ? area.getBottom() : area.getRight()); p += step)
    {
        // withAlpha replaces the alpha of the colour passed in, so each line is between invisible
        // and strength opaque, whatever alpha the caller's colour has.
        g.setColour(colour.withAlpha(strength * random.nextFloat()));
        if (horizontal)
            g.fillRect(area.getX(), p, area.getWidth(), step);
        else
            g.fillRect(p, area.getY(), step, area.getHeight());
    }
}

// The slot is at the given angle in radians, while shadow and highlight keep their direction, as
// if one lamp lit all screws.
void screw(juce::Graphics& g, Point<float> centre, float radius, float angle)
{
    softShadow(g, circle(centre, radius), 2.0f, {0, 1}, 0.7f);
    fillRadial(g, circle(centre, radius), Colour(0xff9a9a98), Colour(0xff3c3c3c),
               centre.translated(-1.0f, -1.0f), radius * 1.6f);
    juce::Path slot;
    // Laid out around the origin so that the transform below can turn it first and then move it to
    // the centre; the other way round it would swing about the corner of the panel.
    slot.addRectangle(-radius * 0.75f, -radius * 0.14f, radius * 1.5f, radius * 0.28f);
    g.setColour(Colour(0xff1a1a1a));
    g.fillPath(slot, juce::AffineTransform::rotation(angle).translated(centre));
}

void text(juce::Graphics& g, const juce::Font& font, const juce::String& s, Rectangle<float> area,
          Colour colour, juce::Justification justification = juce::Justification::centred)
{
    g.setColour(colour);
    g.setFont(font);
    // The last argument turns off the dots that JUCE would put at the end of a text too long for
    // its area.
    g.drawText(s, area, justification, false);
}

/** Letter-spaced text, the way hardware legends are engraved. */
void legend(juce::Graphics& g, const juce::Font& font, const juce::String& s, Rectangle<float> area,
            Colour colour, float spacing = 0.12f)
{
    // The extra kerning is a proportion of the font height, so the spacing grows with the letters.
    text(g, font.withExtraKerningFactor(spacing), s, area, colour);
}

/** Tick marks around a knob: count ticks across 270 degrees, the long ones every major-th. */
void knobScale(juce::Graphics& g, Point<float> centre, float inner, float outer, int count, int major,
               Colour colour, float thickness)
{
    g.setColour(colour);
    for (int i = 0; i < count; ++i)
    {
        // JUCE counts angles clockwise from 12 o'clock, so the ticks run from -135 to +135
        // degrees, the same sweep that drawKnobFrames gives the pointer. The count must be at
        // least 2, as it is divided by count - 1. With 31 ticks the step is 9 degrees, and a major
        // of 5 makes a long tick every 45.
        const float angle = -0.75f * pi + 1.5f * pi * (float)i / (float)(count - 1);
        const bool isMajor = i % major == 0;
        // Short ticks end on the same outer circle and start 45 percent further out: between 41
        // and 46 they begin at 43.25.
        const float r0 = isMajor ? inner : inner + (outer - inner) * 0.45f;
        const auto a = centre.getPointOnCircumference(r0, angle);
        const auto b = centre.getPointOnCircumference(outer, angle);
        g.drawLine({a, b}, isMajor ? thickness * 1.4f : thickness);
    }
}

// Spreads the labels evenly over the sweep of knobScale, whatever values they name. Seven labels
// stand 45 degrees apart and so meet the long ticks of a scale with 31 ticks and a major of 5. An
// empty label keeps its place. At least two labels are needed.
void scaleNumbers(juce::Graphics& g, const juce::Font& font, Point<float> centre, float radius,
                  const juce::StringArray& labels, Colour colour)
{
    g.setFont(font);
    g.setColour(colour);
    for (int i = 0; i < labels.size(); ++i)
    {
        const float angle = -0.75f * pi + 1.5f * pi * (float)i / (float)(labels.size() - 1);
        const auto p = centre.getPointOnCircumference(radius, angle);
        g.drawText(labels[i], Rectangle<float>(28.0f, 10.0f).withCentre(p), juce::Justification::centred,
                   false);
    }
}

Point<float> centreOf(Point<int> topLeft, int size)
{
    return topLeft.toFloat() + Point<float>((float)size * 0.5f, (float)size * 0.5f);
}

// Built from three layers: a dark rim one unit wider than the area, the fill over it, and a faint
// light line just under the lower edge that makes the area look sunk. The rim lies outside the
// area, so neighbours need that much room.
void recessedRect(juce::Graphics& g, Rectangle<float> area, float corner, Colour fill)
{
    g.setColour(Colour(0x70000000));
    g.fillRoundedRectangle(area.expanded(1.0f), corner + 1.0f);
    g.setColour(fill);
    g.fillRoundedRectangle(area, corner);
    g.setColour(Colour(0x30ffffff));
    g.drawLine(area.getX() + corner, area.getBottom() + 0.75f, area.getRight() - corner,
               area.getBottom() + 0.75f, 0.5f);
}

/** Base of every panel: a dark gradient plate with grain, a bevelled top edge and screws. */
void panelPlate(juce::Graphics& g, Rectangle<float> area, Colour top, Colour bottom, int seed, bool brushed)
{
    juce::Path plate;
    plate.addRectangle(area);
    fillVertical(g, plate, top, bottom, area);
    // Light lines look like brushed metal, dark ones like a matt grain; the light ones are weaker
    // because they stand out more on a dark plate.
    grain(g, area, brushed ? juce::Colours::white : juce::Colours::black, brushed ? 0.045f : 0.08f, seed,
          true);
    g.setColour(Colour(0x40ffffff));
    g.fillRect(area.withHeight(1.0f));
    g.setColour(Colour(0xa0000000));
    g.fillRect(area.withTop(area.getBottom() - 1.5f));
    // The first screws sit at 10 units from the origin and not from the area, so the area has to
    // start at 0, 0. The angle depends on the position to keep the slots from lining up: at 10, 10
    // it is 0.4 + 0.1 + 0.3 = 0.8 radians.
    for (auto x : {10.0f, area.getRight() - 10.0f})
        for (auto y : {10.0f, area.getBottom() - 10.0f})
            screw(g, {x, y}, 4.0f, 0.4f + x * 0.01f + y * 0.03f);
}

// The dark disc reaches 1.5 units past the LED's square on every side, so a rim stays visible
// around an LED image placed at topLeft.
void ledBezel(juce::Graphics& g, Point<int> topLeft, int size)
{
    const auto c = centreOf(topLeft, size);
    g.setColour(Colour(0xff0c0c0c));
    g.fillEllipse(Rectangle<float>((float)size + 3.0f, (float)size + 3.0f).withCentre(c));
    g.setColour(Colour(0x40ffffff));
    g.drawEllipse(Rectangle<float>((float)size + 3.0f, (float)size + 3.0f).withCentre(c), 0.6f);
}

/** Legends and scales that the level and gain-reduction meters of the strip panels share. */
void stripMeterScales(juce::Graphics& g, const Fonts& fonts, Point<int> level, Point<int> gain, Colour colour)
{
    // Both scales are computed from the dB tables and the meter's width, so that a mark stands
    // where the meter's frames put that level.
    const auto w = (float)layout::meterWidth;
    recessedRect(g, Rectangle<float>((float)level.x - 4.0f, (float)level.y - 16.0f, w + 8.0f, 80.0f), 4.0f,
                 Colour(0xff101010));

    const auto small = fonts.sans(8.0f, false);
    g.setFont(small);
    for (const float db : {-40.0f, -20.0f, -10.0f, -6.0f, -3.0f, 0.0f, 2.0f, 6.0f, 20.0f})
    {
        // The table counts 256 frames over the whole width: 0 dB is frame 169 and stands at 66
        // percent of it. drawLevelMeterFrames uses the same table backwards to colour the
        // segments.
        const float x = (float)level.x + w * frameForDb(stripMeterTable, db) / 256.0f;
        g.setColour(db > 0.0f ? Colour(0xffe06040) : colour);
        g.drawText(db > 0.0f ? "+" + juce::String((int)db) : juce::String((int)db),
                   Rectangle<float>(24.0f, 10.0f).withCentre({x, (float)level.y - 7.0f}),
                   juce::Justification::centred, false);
        g.fillRect(x - 0.5f, (float)level.y - 2.0f, 1.0f, 2.0f);
    }
    // The -20 mark has no number: the legend sits between the 40 and the 10.
    for (const float db : {-1.0f, -2.0f, -3.0f, -5.0f, -10.0f, -20.0f, -40.0f})
    {
        // Gain reduction grows from right to left, and 156 frames make the full width. The -10
        // mark is frame 105, hence 67 percent of the width from the right edge; -40 falls on the
        // left edge.
        const float x = (float)gain.x + w - w * frameForDb(ledMeterTable, db) / 156.0f;
        g.setColour(colour);
        g.fillRect(x - 0.5f, (float)gain.y + (float)layout::meterHeight, 1.0f, 2.0f);
        // Comes after the tick has been drawn, so that only the number is left out.
        if (db == -20.0f)
            continue;
        g.drawText(juce::String((int)-db),
                   Rectangle<float>(24.0f, 10.0f).withCentre({x, (float)gain.y + 27.0f}),
                   juce::Justification::centred, false);
    }
    text(g, fonts.sans(7.5f), "LEVEL dB", {(float)level.x + w - 60.0f, (float)level.y + 21.0f, 60.0f, 8.0f},
         colour.withAlpha(0.7f), juce::Justification::centredRight);
    // The position of the -10 mark limits the legend. Its box starts 14 units inside the meter's
    // left edge and ends 14 before the mark; the number there is centred in a box 24 wide, so 2
    // units stay free between them.
    const float tenX = (float)gain.x + w - w * frameForDb(ledMeterTable, -10.0f) / 156.0f;
    const Rectangle<float> gainLegend((float)gain.x + 14.0f, (float)gain.y + 22.0f,
                                      tenX - 14.0f - (float)gain.x - 14.0f, 10.0f);
    g.setColour(colour.withAlpha(0.7f));
    g.setFont(fonts.sans(7.5f));
    // Fits the text to the box on one line and may squeeze the letters to 70 percent of their
    // width; drawText would cut it off.
    g.drawFittedText("GAIN REDUCTION dB", gainLegend.toNearestInt(), juce::Justification::centred, 1, 0.7f);
}

void meterModeLegends(juce::Graphics& g, const Fonts& fonts, Point<int> inLed, Point<int> outLed,
                      Colour colour)
{
    ledBezel(g, inLed, layout::stripLedSize);
    ledBezel(g, outLed, layout::stripLedSize);
    const auto f = fonts.sans(7.5f);
    text(g, f, "IN", {(float)inLed.x - 22.0f, (float)inLed.y, 20.0f, 12.0f}, colour,
         juce::Justification::centredRight);
    text(g, f, "OUT", {(float)outLed.x - 22.0f, (float)outLed.y, 20.0f, 12.0f}, colour,
         juce::Justification::centredRight);
}

/** The parts the XT and A panels share: knob scales, LED row, legends. */
void stripPanelCommon(juce::Graphics& g, const Fonts& fonts, Colour legendColour, Colour scaleColour,
                      const juce::String& revision, const juce::String& subtitle, Point<int> overEasyButton,
                      Point<int> modeButton, Point<int> modeLedIn, Point<int> modeLedOut, Point<int> level,
                      Point<int> gain)
{
    using namespace layout;
    // Paints over whatever is there, so the plate and any coloured bands have to be drawn before.
    // Many heights are fixed numbers and hold only while the layout constants keep the knobs and
    // LEDs in their present rows.
    text(g, fonts.sans(20.0f), revision, {18.0f, 24.0f, 70.0f, 26.0f}, legendColour.withAlpha(0.9f),
         juce::Justification::centredLeft);
    text(g, fonts.sans(7.5f, false), subtitle, {18.0f, 50.0f, 70.0f, 12.0f}, legendColour.withAlpha(0.6f),
         juce::Justification::centredLeft);

    const auto small = fonts.sans(7.0f, false);
    const auto thresholdCentre = centreOf(stripThreshold, stripThresholdSize);
    // From -40 to +20 dB in 30 steps makes 2 dB per tick and 10 dB per long tick, one for each of
    // the seven numbers.
    knobScale(g, thresholdCentre, 41.0f, 46.0f, 31, 5, scaleColour, 0.8f);
    scaleNumbers(g, small, thresholdCentre, 53.0f, {"-40", "-30", "-20", "-10", "0", "+10", "+20"},
                 legendColour);
    legend(g, fonts.sans(8.5f), "THRESHOLD", {thresholdCentre.x - 40.0f, 86.0f, 80.0f, 12.0f}, legendColour);

    const auto compressionCentre = centreOf(stripCompression, stripCompressionSize);
    // The same tick pattern as for the threshold, but the ratios are not linear: only the long
    // ticks have a stated value.
    knobScale(g, compressionCentre, 41.0f, 46.0f, 31, 5, scaleColour, 0.8f);
    scaleNumbers(g, small, compressionCentre, 53.0f, {"1", "1.5", "2", "3", "4", "8", "INF"}, legendColour);
    legend(g, fonts.sans(8.5f), "RATIO", {compressionCentre.x - 40.0f, 86.0f, 80.0f, 12.0f}, legendColour);

    const auto outCentre = centreOf(stripOutGain, stripOutGainSize);
    // From -20 to +20 dB in 20 steps is again 2 dB per tick, with the long ones 10 dB apart. Only
    // the two ends get a number.
    knobScale(g, outCentre, 31.0f, 35.0f, 21, 5, scaleColour, 0.8f);
    legend(g, fonts.sans(8.5f), "OUTPUT", {outCentre.x - 40.0f, 74.0f, 80.0f, 12.0f}, legendColour);
    text(g, small, "-20", {outCentre.x - 40.0f, 58.0f, 16.0f, 10.0f}, legendColour);
    text(g, small, "+20", {outCentre.x + 24.0f, 58.0f, 16.0f, 10.0f}, legendColour);

    for (auto led : {belowLed, overEasyLed, aboveLed})
        ledBezel(g, led, stripLedSize);
    const auto tiny = fonts.sans(6.5f);
    text(g, tiny, "BELOW", {(float)belowLed.x - 9.0f, 30.0f, 30.0f, 8.0f}, legendColour);
    text(g, tiny, "OE", {(float)overEasyLed.x - 9.0f, 4.0f, 30.0f, 8.0f}, legendColour);
    text(g, tiny, "ABOVE", {(float)aboveLed.x - 9.0f, 30.0f, 30.0f, 8.0f}, legendColour);
    legend(g, fonts.sans(7.0f), "OVEREASY",
           {(float)overEasyButton.x - 13.0f, (float)overEasyButton.y + 24.0f, 60.0f, 10.0f}, legendColour);
    legend(g, fonts.sans(7.0f), "METER",
           {(float)modeButton.x - 13.0f, (float)modeButton.y + 24.0f, 60.0f, 10.0f}, legendColour);
    // The meter parts depend on the positions passed in, because the two panels that share this
    // function place their meters and mode LEDs separately.
    meterModeLegends(g, fonts, modeLedIn, modeLedOut, legendColour);
    stripMeterScales(g, fonts, level, gain, legendColour);
}
} // namespace

// Without a loaded typeface the text comes out in JUCE's default font at the same height, so
// drawing goes on, but widths and weight differ and strong has no effect.
juce::Font Fonts::sans(float height, bool strong) const
{
    const auto& typeface = strong ? bold : semibold;
    return typeface != nullptr ? juce::Font(typeface).withHeight(height) : juce::Font(height);
}

// The graphics context draws into the image, so the image has to be declared before it in the
// class. Sizes are logical; the image holds kScale times as many pixels each way.
Canvas::Canvas(int width, int height)
    : image(vj::ScaledImage::createBlank(width, height, kScale)), g(image.createGraphics())
{
    g->setImageResamplingQuality(juce::Graphics::highResamplingQuality);
}

// The test gets logical coordinates, the same that the drawing code uses, and answers for each
// pixel separately. The mask is therefore hard-edged: a pixel is white or transparent, with
// nothing between.
vj::ScaledImage makeMask(int width, int height, const std::function<bool(float, float)>& inside)
{
    auto mask = vj::ScaledImage::createBlank(width, height, kScale);
    // Write-only access promises nothing about the old content, so the loop sets every pixel, also
    // those outside the shape.
    juce::Image::BitmapData data(mask.getImage(), juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // Tests the middle of the pixel. With a scale of 2 the first pixel is tested at 0.25
            // and the second at 0.75, which keeps a centred shape symmetrical.
            const bool in = inside(((float)x + 0.5f) / (float)kScale, ((float)y + 0.5f) / (float)kScale);
            data.setPixelColour(x, y, in ? juce::Colours::white : juce::Colours::transparentBlack);
        }
    return mask;
}

vj::ScaledImage makeCircleMask(int size, float radius)
{
    const float c = (float)size * 0.5f;
    return makeMask(size, size,
                    [=](float x, float y)
                    { return juce::square(x - c) + juce::square(y - c) <= radius * radius; });
}

vj::ScaledImage makeRectMask(int width, int height, Rectangle<float> area)
{
    // Rectangle::contains takes in the left and top edges but not the right and bottom ones; as
    // pixels are tested at their middle, a rectangle on whole units gets exactly its own pixels.
    return makeMask(width, height, [=](float x, float y) { return area.contains(x, y); });
}

// The one source of the radius for both the painted body and the hit mask, so that the clickable
// disc stays as large as the visible one. A vuBakelite knob of size 100 gets 40.
float knobBodyRadius(int size, KnobStyle style)
{
    const float s = (float)size;
    switch (style)
    {
    case KnobStyle::vuBakelite:
        return s * 0.40f;
    case KnobStyle::revisionA:
        return s * 0.36f;
    case KnobStyle::master:
        return s * 0.38f;
    case KnobStyle::masterSmall:
        return s * 0.38f;
    }
    // Reached only by a value that is none of the enumerators; without it such a value would leave
    // the function without a result.
    return s * 0.4f;
}

// Paints what stays still once and copies it into every frame, then adds the parts of the style
// that turn. Highlights and shadows keep their place from frame to frame, so the light seems fixed
// while the knob moves. The list holds numFrames images and the mask.
std::vector<NamedImage> drawKnobFrames(int size, int numFrames, KnobStyle style)
{
    const float s = (float)size;
    const Point<float> c(s * 0.5f, s * 0.5f);
    const float r = knobBodyRadius(size, style);

    // The parts that do not turn: shadow, skirt and lighting.
    Canvas base(size, size);
    {
        auto& g = *base.g;
        // The shadow's radius follows the size but not below 2, so that a small knob still gets a
        // soft edge and DropShadow a radius above 0.
        softShadow(g, circle(c.translated(0.0f, s * 0.03f), r), juce::jmax(2.0f, s * 0.06f), {0, 1}, 0.85f);
        switch (style)
        {
        case KnobStyle::vuBakelite:
            fillRadial(g, circle(c, r), Colour(0xff3a3a3a), Colour(0xff050505),
                       c.translated(-r * 0.3f, -r * 0.4f), r * 1.6f);
            break;
        case KnobStyle::revisionA:
            fillRadial(g, circle(c, r), Colour(0xff5a5d62), Colour(0xff17181a),
                       c.translated(-r * 0.3f, -r * 0.4f), r * 1.7f);
            break;
        case KnobStyle::master:
        case KnobStyle::masterSmall:
            fillRadial(g, circle(c, r), Colour(0xff2c2c2e), Colour(0xff09090a),
                       c.translated(-r * 0.2f, -r * 0.5f), r * 1.7f);
            break;
        }
    }

    const auto mask = makeCircleMask(size, r);
    std::vector<NamedImage> frames;
    frames.reserve((size_t)numFrames + 1);

    for (int i = 0; i < numFrames; ++i)
    {
        // The pointer's sweep is that of knobScale, so frame 0 meets the first tick and the last
        // frame the last tick. Three frames stand at -135, 0 and +135 degrees. The jmax keeps a
        // single frame from dividing by zero; it stands at -135.
        const float angle = -0.75f * pi + 1.5f * pi * (float)i / (float)juce::jmax(1, numFrames - 1);
        // Pointers are drawn upright, at 12 o'clock, and turned about the knob's centre by this
        // transform.
        const auto turn = juce::AffineTransform::rotation(angle, c.x, c.y);
        Canvas frame(size, size);
        auto& g = *frame.g;
        base.image.drawAt(g, 0, 0);

        switch (style)
        {
        case KnobStyle::vuBakelite:
        {
            // Fluted grip edge that turns with the knob, a domed cap and a white line.
            const int flutes = 18;
            for (int f = 0; f < flutes; ++f)
            {
                const float a = 2.0f * pi * (float)f / (float)flutes;
                // The flutes lie on the edge, from 0.86 to 1.08 of the radius, and so reach
                // slightly past the body. The cap painted next ends at 0.72 and leaves them free.
                const auto p = c.getPointOnCircumference(r * 0.97f, a);
                g.setColour(Colour(0x50000000));
                juce::Path flute = circle(p, r * 0.11f);
                g.fillPath(flute, turn);
                g.setColour(Colour(0x18ffffff));
                g.fillPath(circle(p.translated(-r * 0.02f, -r * 0.02f), r * 0.05f), turn);
            }
            // Drawn without the transform: the cap is round, and its highlight has to stay at the
            // upper left.
            fillRadial(g, circle(c, r * 0.72f), Colour(0xff2e2e2e), Colour(0xff0b0b0b),
                       c.translated(-r * 0.25f, -r * 0.35f), r * 1.2f);
            juce::Path line;
            // Runs from 0.95 to 0.35 of the radius above the centre, across the fluted edge and
            // onto the cap, hence after both.
            line.addRoundedRectangle(c.x - r * 0.05f, c.y - r * 0.95f, r * 0.1f, r * 0.6f, r * 0.04f);
            g.setColour(Colour(0xfff2ede0));
            g.fillPath(line, turn);
            break;
        }
        case KnobStyle::revisionA:
        {
            // Knurled ring, brushed aluminium cap and an orange index dot.
            const int teeth = 48;
            for (int f = 0; f < teeth; ++f)
            {
                const float a = 2.0f * pi * (float)f / (float)teeth;
                g.setColour(f % 2 == 0 ? Colour(0x40000000) : Colour(0x22ffffff));
                // The angle is added to each end here instead of using the transform; the result
                // is the same turn.
                g.drawLine({c.getPointOnCircumference(r * 0.84f, a + angle),
                            c.getPointOnCircumference(r * 0.99f, a + angle)},
                           juce::jmax(0.6f, r * 0.03f));
            }
            juce::Path cap = circle(c, r * 0.78f);
            g.setGradientFill(juce::ColourGradient(Colour(0xffc9ccd0), c.translated(-r, -r),
                                                   Colour(0xff5d6064), c.translated(r, r), false));
            g.fillPath(cap);
            // The frame's index is part of the seed: the cap's rings shimmer a little from frame
            // to frame, yet each frame is the same in every run.
            juce::Random random(size * 7 + i);
            for (int ring = 0; ring < 24; ++ring)
            {
                g.setColour(Colour(0x10ffffff).withAlpha(0.02f + 0.06f * random.nextFloat()));
                // Twenty-four rings with diameters from 0 to 1.44 times the radius, which stay
                // inside the cap, whose diameter is 1.56.
                g.drawEllipse(Rectangle<float>(r * 1.5f * (float)ring / 24.0f, r * 1.5f * (float)ring / 24.0f)
                                  .withCentre(c),
                              0.4f);
            }
            g.setColour(Colour(0x60000000));
            g.drawEllipse(Rectangle<float>(r * 1.56f, r * 1.56f).withCentre(c), 0.8f);
            g.setColour(accent);
            g.fillPath(circle(c.translated(0.0f, -r * 0.58f), r * 0.1f), turn);
            break;
        }
        case KnobStyle::master:
        case KnobStyle::masterSmall:
        {
            // Skirted knob: numbered skirt, black cap with a bright orange line.
            fillRadial(g, circle(c, r * 0.8f), Colour(0xff3b3b3e), Colour(0xff111113),
                       c.translated(-r * 0.3f, -r * 0.45f), r * 1.3f);
            g.setColour(Colour(0x30ffffff));
            g.drawEllipse(Rectangle<float>(r * 1.6f, r * 1.6f).withCentre(c), 0.6f);
            // The small knob gets half the marks, 30 degrees apart instead of 15, as they would
            // run together on its short edge.
            const int ticks = style == KnobStyle::master ? 24 : 12;
            for (int f = 0; f < ticks; ++f)
            {
                const float a = 2.0f * pi * (float)f / (float)ticks;
                g.setColour(Colour(0x30ffffff));
                g.drawLine({c.getPointOnCircumference(r * 0.84f, a + angle),
                            c.getPointOnCircumference(r * 0.96f, a + angle)},
                           0.5f);
            }
            juce::Path line;
            line.addRoundedRectangle(c.x - r * 0.045f, c.y - r * 0.98f, r * 0.09f, r * 0.62f, r * 0.04f);
            g.setColour(accent);
            g.fillPath(line, turn);
            // The gloss comes last and is not turned, so the orange line passes under it as the
            // knob moves.
            g.setColour(Colour(0x22ffffff));
            g.fillEllipse(
                Rectangle<float>(r * 0.7f, r * 0.35f).withCentre(c.translated(-r * 0.12f, -r * 0.45f)));
            break;
        }
        }
        frames.push_back({frameName(i, numFrames), frame.image});
    }
    // One mask serves all frames, because a disc looks the same at every angle.
    frames.push_back({"_hit_test", mask});
    return frames;
}

// Gives two frames named "0" for dark and "1" for lit, then a mask that covers the whole square,
// so the corners around the round LED count as hits too.
std::vector<NamedImage> drawLedFrames(int size, Colour colour)
{
    const float s = (float)size;
    const Point<float> c(s * 0.5f, s * 0.5f);
    const float r = s * 0.36f;
    std::vector<NamedImage> frames;

    for (int lit = 0; lit < 2; ++lit)
    {
        Canvas frame(size, size);
        auto& g = *frame.g;
        if (lit != 0)
        {
            // The glow fades to nothing at half the size, which is the edge of the image, so it is
            // not cut off there. It lies under the lens, whose radius is 0.36 of the size.
            g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.55f), c, colour.withAlpha(0.0f),
                                                   c.translated(s * 0.5f, 0.0f), true));
            g.fillEllipse(0.0f, 0.0f, s, s);
            fillRadial(g, circle(c, r), colour.brighter(0.8f), colour, c.translated(-r * 0.2f, -r * 0.3f),
                       r * 1.1f);
        }
        else
            fillRadial(g, circle(c, r), colour.darker(1.6f).withMultipliedSaturation(0.7f),
                       colour.darker(3.5f), c.translated(-r * 0.2f, -r * 0.3f), r * 1.2f);
        g.setColour(juce::Colours::white.withAlpha(lit != 0 ? 0.7f : 0.25f));
        g.fillEllipse(Rectangle<float>(r * 0.7f, r * 0.45f).withCentre(c.translated(-r * 0.2f, -r * 0.4f)));
        frames.push_back({juce::String(lit), frame.image});
    }
    frames.push_back({"_hit_test", makeRectMask(size, size, {0.0f, 0.0f, s, s})});
    return frames;
}

namespace
{
/** A horizontal LED ladder; lit(x) gives the brightness (0..1) of the segment at x. */
vj::ScaledImage ladder(int width, int height, const std::function<float(float)>& lit,
                       const std::function<Colour(float)>& colourAt)
{
    Canvas frame(width, height);
    auto& g = *frame.g;
    const float w = (float)width, h = (float)height;
    g.setColour(Colour(0xff070707));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 2.0f);

    const int segments = 50;
    // Two units stay free at each end. A width of 254 gives a pitch of 5 and segments 3.5 wide.
    // The width must be large enough for a pitch above 1.5, or the segments have no width.
    const float pitch = (w - 4.0f) / (float)segments;
    for (int i = 0; i < segments; ++i)
    {
        const Rectangle<float> seg(2.0f + (float)i * pitch + 0.5f, 3.0f, pitch - 1.5f, h - 6.0f);
        const auto base = colourAt(seg.getCentreX());
        const float amount = lit(seg.getX() + seg.getWidth() * 0.5f);
        // The dark segment is painted first in any case; a partly lit one is laid over it with its
        // brightness as alpha and so blends from dark to bright.
        g.setColour(base.darker(2.2f).withMultipliedSaturation(0.6f));
        g.fillRoundedRectangle(seg, 0.8f);
        if (amount > 0.0f)
        {
            g.setColour(base.withAlpha(amount));
            g.fillRoundedRectangle(seg, 0.8f);
            g.setColour(juce::Colours::white.withAlpha(0.35f * amount));
            g.fillRect(seg.withHeight(seg.getHeight() * 0.3f).reduced(0.5f, 0.0f));
        }
    }
    g.setColour(Colour(0x50ffffff));
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 2.0f, 0.5f);
    return frame.image;
}
} // namespace

std::vector<NamedImage> drawLevelMeterFrames(int width, int height, int numFrames)
{
    const float w = (float)width;
    auto colourAt = [w](float x)
    {
        // Turns the position back into a level through the table that places the printed marks.
        // The colour therefore changes where the scale says: to yellow at 0 dB, 66 percent along,
        // and to red at 4 dB, 84 percent along.
        const float db = dbForFrame(stripMeterTable, x / w * 256.0f);
        return db < 0.0f ? Colour(0xff4fd64a) : db < 4.0f ? Colour(0xffe8c93a) : Colour(0xffe8472e);
    };
    std::vector<NamedImage> frames;
    for (int i = 0; i < numFrames; ++i)
    {
        // Frame 0 is dark and the last frame full. At least two frames are needed because of the
        // division.
        const float litWidth = w * (float)i / (float)(numFrames - 1);
        // The ramp is 3 units wide around the lit edge: a segment whose middle is 1.5 units before
        // it is fully lit, one right on it half lit, one 1.5 units past it dark. Successive frames
        // thus fade a segment in instead of switching it.
        frames.push_back(
            {frameName(i, numFrames),
             ladder(
                 width, height,
                 [=](float x) { return juce::jlimit(0.0f, 1.0f, (litWidth - x) / 3.0f + 0.5f); }, colourAt)});
    }
    frames.push_back({"_hit_test", makeRectMask(width, height, {0.0f, 0.0f, w, (float)height})});
    return frames;
}

std::vector<NamedImage> drawGainReductionFrames(int width, int height, int numFrames)
{
    const float w = (float)width;
    std::vector<NamedImage> frames;
    for (int i = 0; i < numFrames; ++i)
    {
        // The lit part starts at the right edge and grows to the left, as the printed
        // gain-reduction scale does. Frame 0 gives the full width, so nothing is lit; the last
        // frame gives 0, so everything is.
        const float from = w - w * (float)i / (float)(numFrames - 1);
        frames.push_back(
            {frameName(i, numFrames),
             ladder(
                 width, height, [=](float x) { return juce::jlimit(0.0f, 1.0f, (x - from) / 3.0f + 0.5f); },
                 [](float) { return Colour(0xfff09a2a); })});
    }
    frames.push_back({"_hit_test", makeRectMask(width, height, {0.0f, 0.0f, w, (float)height})});
    return frames;
}

// The needle turns about a point 62 units below the bottom of its image. Both the frames and the
// printed scale of drawVuPanel take it from here; a pivot of their own would let the needle drift
// off the marks.
juce::Point<float> needlePivot(int width, int height)
{
    return {(float)width * 0.5f, (float)height + 62.0f};
}

float needleAngleForFrame(float frame, int numFrames)
{
    // The printed scale (-20 to +3 dB, frames 84 to 182) takes most of the sweep, its top
    // (-3 to +3 dB) opened up as on a classic VU face; the table's outer ranges are squeezed
    // into the ends, where the needle rests and pins.
    static const juce::Point<float> map[] = {{0, -50}, {84, -40}, {156, 8}, {171, 24}, {182, 40}, {256, 50}};
    // Brings the frame number to the 0 to 256 of the dB table, whatever the number of frames, and
    // holds it there. With 257 frames it stays as it is.
    const float f = juce::jlimit(0.0f, 256.0f, frame * 256.0f / (float)(numFrames - 1));
    // Looks for the pair around the value and stops at the last pair, so that i + 1 stays inside
    // the map.
    size_t i = 0;
    while (i + 2 < std::size(map) && f > map[i + 1].x)
        ++i;
    const auto a = map[i], b = map[i + 1];
    // Frame 139.5, which is -7 dB, lies between {84, -40} and {156, 8}: -40 + 48 * 55.5 / 72 = -3
    // degrees, just left of upright.
    return juce::degreesToRadians(a.y + (b.y - a.y) * (f - a.x) / (b.x - a.x));
}

std::vector<NamedImage> drawNeedleFrames(int width, int height, int numFrames)
{
    const auto pivot = needlePivot(width, height);
    std::vector<NamedImage> frames;
    for (int i = 0; i < numFrames; ++i)
    {
        Canvas frame(width, height);
        auto& g = *frame.g;
        // Keeps needle and shadow off the outer 4 units at the sides and 6 at top and bottom, so
        // that they end inside the meter's frame.
        g.reduceClipRegion(4, 6, width - 8, height - 12);
        const float angle = needleAngleForFrame((float)i, numFrames);
        juce::Path needle;
        // Starts at radius 60, while the pivot is 62 below the image: even an upright needle
        // begins 2 units under the edge, and its lower end is never seen.
        needle.startNewSubPath(pivot.getPointOnCircumference(60.0f, angle));
        needle.lineTo(pivot.getPointOnCircumference(136.0f, angle));
        g.setColour(Colour(0x38000000));
        // The offset is the same at every angle, because the light does not move with the needle.
        // The shadow has to be drawn first.
        g.strokePath(needle, juce::PathStrokeType(1.6f), juce::AffineTransform::translation(2.0f, 2.5f));
        g.setColour(Colour(0xff141210));
        g.strokePath(needle, juce::PathStrokeType(1.1f));
        frames.push_back({frameName(i, numFrames), frame.image});
    }
    // The sprite starts above its panel; only the part on the panel counts as the meter's area.
    const float top = (float)juce::jmax(0, -layout::vuMeter.y);
    frames.push_back(
        {"_hit_test", makeRectMask(width, height, {0.0f, top, (float)width, (float)height - top})});
    return frames;
}

namespace
{
void drawButton(juce::Graphics& g, Rectangle<float> area, ButtonStyle style, bool on, bool over, bool pressed,
                const juce::String& legendText, const Fonts& fonts)
{
    // Half the width as corner makes a square area a full circle; the solo button needs such an
    // area to come out round.
    const float corner = style == ButtonStyle::solo ? area.getWidth() * 0.5f : 3.0f;
    juce::Path body;
    body.addRoundedRectangle(area, corner);
    // A pressed button loses its shadow and, just below, gets a slightly smaller face moved down
    // by 0.6 units, so it looks pushed in. The hit area is not affected.
    if (!pressed)
        softShadow(g, body, 3.0f, {0, 2}, 0.8f);
    const auto face = pressed ? area.reduced(0.6f).translated(0.0f, 0.6f) : area;
    juce::Path facePath;
    facePath.addRoundedRectangle(face, corner);

    Colour top, bottom, textColour;
    switch (style)
    {
    case ButtonStyle::vuPush:
        top = on ? Colour(0xfff7d98a) : Colour(0xff3a3835);
        bottom = on ? Colour(0xffd59a2c) : Colour(0xff1b1a19);
        textColour = on ? Colour(0xff2a1c05) : Colour(0xffcfc6b2);
        break;
    case ButtonStyle::xtSquare:
        top = on ? Colour(0xffdfe6ee) : Colour(0xff8d949c);
        bottom = on ? Colour(0xff9aa8b8) : Colour(0xff4b5158);
        textColour = on ? Colour(0xff1b3e6e) : Colour(0xff1e2226);
        break;
    case ButtonStyle::aRubber:
        top = on ? Colour(0xff4a4a4c) : Colour(0xff333335);
        bottom = on ? Colour(0xff2a2a2c) : Colour(0xff1a1a1b);
        textColour = on ? accent : Colour(0xff9a9894);
        break;
    case ButtonStyle::masterSelect:
        top = on ? accent.brighter(0.3f) : Colour(0xff343436);
        bottom = on ? accent.darker(0.4f) : Colour(0xff161617);
        textColour = on ? Colour(0xff1c0e0a) : Colour(0xffbcbbb5);
        break;
    case ButtonStyle::solo:
        top = on ? Colour(0xfff5e25c) : Colour(0xff3e3e3e);
        bottom = on ? Colour(0xffc9a512) : Colour(0xff1c1c1c);
        textColour = on ? Colour(0xff3a2e00) : Colour(0xffa8a6a0);
        break;
    }
    // The tints for hover and press act on the colours chosen for the style and state, so they
    // need no table of their own. The glow further down uses the tinted colour too.
    if (over)
    {
        top = top.brighter(0.15f);
        bottom = bottom.brighter(0.15f);
    }
    if (pressed)
    {
        top = top.darker(0.2f);
        bottom = bottom.darker(0.2f);
    }
    fillVertical(g, facePath, top, bottom, face);
    g.setColour(Colour(0x50ffffff));
    g.drawLine(face.getX() + corner, face.getY() + 0.6f, face.getRight() - corner, face.getY() + 0.6f, 0.6f);
    g.setColour(Colour(0xc0000000));
    g.strokePath(facePath, juce::PathStrokeType(0.7f));
    // These three styles look lit from inside when on and get a faint halo one unit outside the
    // face. The other two show the state by the colours of face and mark.
    if (on &&
        (style == ButtonStyle::vuPush || style == ButtonStyle::masterSelect || style == ButtonStyle::solo))
    {
        g.setColour(top.withAlpha(0.25f));
        g.drawRoundedRectangle(face.expanded(1.0f), corner + 1.0f, 1.2f);
    }
    // Without a legend the square and the rubber button get a short bar in the middle, bright when
    // on; the other styles stay blank.
    if (legendText.isNotEmpty())
        legend(g, fonts.sans(style == ButtonStyle::solo ? 13.0f : 8.5f), legendText, face, textColour, 0.06f);
    else if (style == ButtonStyle::xtSquare || style == ButtonStyle::aRubber)
    {
        g.setColour(on ? textColour.withAlpha(0.8f) : Colour(0x40000000));
        g.fillRoundedRectangle(face.withSizeKeepingCentre(face.getWidth() * 0.45f, 2.0f), 1.0f);
    }
}
} // namespace

// The caller names the on and off images, as those names differ between switches; the hover pair
// adds "_over" to them. All images have the full size, with the button at area, which leaves room
// for shadow and halo.
std::vector<NamedImage> drawSwitchImages(int width, int height, Rectangle<float> area, ButtonStyle style,
                                         const juce::String& onName, const juce::String& offName,
                                         const juce::String& legendText, const Fonts& fonts)
{
    std::vector<NamedImage> images;
    auto draw = [&](bool on, bool over, bool pressed)
    {
        Canvas c(width, height);
        drawButton(*c.g, area, style, on, over, pressed, legendText, fonts);
        return c.image;
    };
    images.push_back({onName, draw(true, false, false)});
    images.push_back({offName, draw(false, false, false)});
    images.push_back({onName + "_over", draw(true, true, false)});
    images.push_back({offName + "_over", draw(false, true, false)});
    // A single pressed image, drawn as off, serves the change in both directions.
    images.push_back({"mid", draw(false, false, true)});
    // Covers the button's rectangle without the margin around it, so a click on the shadow does
    // not count.
    images.push_back({"_hit_test", makeRectMask(width, height, area)});
    return images;
}

std::vector<NamedImage> drawToggleImages(int width, int height)
{
    const float w = (float)width, h = (float)height;
    const Point<float> c(w * 0.5f, h * 0.5f);
    const Rectangle<float> plate = Rectangle<float>(22.0f, 38.0f).withCentre(c);
    std::vector<NamedImage> images;

    // The lever value is -1 for up, 0 for the middle and 1 for down, as y grows downwards.
    auto draw = [&](float lever, bool over)
    {
        Canvas canvas(width, height);
        auto& g = *canvas.g;
        juce::Path platePath;
        platePath.addRoundedRectangle(plate, 3.0f);
        softShadow(g, platePath, 3.0f, {0, 2}, 0.8f);
        g.setGradientFill(juce::ColourGradient(Colour(0xffb9bbbe), plate.getTopLeft(), Colour(0xff5f6265),
                                               plate.getBottomRight(), false));
        g.fillPath(platePath);
        fillRadial(g, circle(c, 7.5f), Colour(0xffdedfe0), Colour(0xff505255), c.translated(-2.0f, -2.0f),
                   10.0f);

        // The bat handle, foreshortened towards the side it points to.
        const float tipY = c.y + lever * 21.0f;
        juce::Path bat;
        bat.startNewSubPath(c.x - 3.0f, c.y);
        bat.lineTo(c.x - 4.5f, tipY);
        bat.lineTo(c.x + 4.5f, tipY);
        bat.lineTo(c.x + 3.0f, c.y);
        bat.closeSubPath();
        softShadow(g, bat, 2.0f, {1, 2}, 0.6f);
        g.setGradientFill(juce::ColourGradient(Colour(0xfff4f4f4), {c.x - 4.0f, c.y}, Colour(0xff7b7e82),
                                               {c.x + 4.0f, c.y}, false));
        g.fillPath(bat);
        const auto tip = Rectangle<float>(11.0f, 7.0f).withCentre({c.x, tipY});
        fillRadial(g, circle(tip.getCentre(), 5.5f), Colour(0xffffffff), Colour(0xff8a8d90),
                   tip.getCentre().translated(-1.5f, -1.5f), 6.0f);
        if (over)
        {
            g.setColour(accent.withAlpha(0.35f));
            g.drawRoundedRectangle(plate.expanded(1.5f), 4.0f, 1.2f);
        }
        return canvas.image;
    };

    images.push_back({"up", draw(-1.0f, false)});
    images.push_back({"down", draw(1.0f, false)});
    images.push_back({"up_over", draw(-1.0f, true)});
    images.push_back({"down_over", draw(1.0f, true)});
    images.push_back({"mid", draw(0.0f, false)});
    // Wider and taller than the plate, since the handle sticks out: the tip reaches 21 + 5.5 =
    // 26.5 units from the middle, and the mask goes to 19 + 12 = 31.
    images.push_back({"_hit_test", makeRectMask(width, height, plate.expanded(4.0f, 12.0f))});
    return images;
}

// The cap is the visible thumb inside a larger image that leaves space for the shadow. The mask
// covers the cap alone, so the thumb can be grabbed only where it is seen.
std::vector<NamedImage> drawFaderThumbImages(int width, int height, Rectangle<float> cap)
{
    Canvas canvas(width, height);
    auto& g = *canvas.g;
    juce::Path body;
    body.addRoundedRectangle(cap, 2.0f);
    softShadow(g, body, 3.0f, {0, 2}, 0.8f);
    fillVertical(g, body, Colour(0xffe9e7e1), Colour(0xff8f8c85), cap);
    g.setColour(Colour(0xc0000000));
    g.strokePath(body, juce::PathStrokeType(0.7f));
    g.setColour(Colour(0xff1b1a19));
    // The index line lies exactly at half the cap's height, the point to read the fader at.
    g.fillRect(cap.withSizeKeepingCentre(cap.getWidth() - 4.0f, 2.0f));
    return {{"vthumb", canvas.image}, {"_hit_test", makeRectMask(width, height, cap)}};
}

std::vector<NamedImage> drawTapeImages(int height)
{
    const float h = (float)height;
    const Colour paper(0xfff1e7c8);
    // Builds one strip, with each end either torn or straight. A straight end lies right on the
    // image's edge, so pieces set side by side meet without a gap; a torn end stays inside the
    // image.
    auto tapePiece = [&](int width, bool tornLeft, bool tornRight, int seed)
    {
        Canvas canvas(width, height);
        auto& g = *canvas.g;
        const float w = (float)width;
        juce::Random random(seed);
        juce::Path p;
        // The outline runs clockwise: along the top, down the right end, back along the bottom and
        // up the left end. The random numbers are drawn in that order, so another order would
        // change the shape of the tears.
        p.startNewSubPath(tornLeft ? w * 0.6f : 0.0f, 2.0f);
        p.lineTo(tornRight ? w * 0.4f : w, 2.0f);
        // Each tear is a zigzag with a point every 2.5 units of height, at a random 30 to 90
        // percent of the width; the left one below uses 10 to 70 percent.
        if (tornRight)
            for (float y = 2.0f; y < h - 2.0f; y += 2.5f)
                p.lineTo(w * (0.3f + 0.6f * random.nextFloat()), y);
        else
            p.lineTo(w, h - 2.0f);
        p.lineTo(tornRight ? w * 0.5f : w, h - 2.0f);
        p.lineTo(tornLeft ? w * 0.5f : 0.0f, h - 2.0f);
        if (tornLeft)
            for (float y = h - 2.0f; y > 2.0f; y -= 2.5f)
                p.lineTo(w * (0.1f + 0.6f * random.nextFloat()), y);
        else
            p.lineTo(0.0f, 2.0f);
        p.closeSubPath();
        softShadow(g, p, 2.0f, {0, 1}, 0.45f);
        fillVertical(g, p, paper.brighter(0.05f), paper.darker(0.12f), {0.0f, 0.0f, w, h});
        // The grain fills a rectangle, so it is clipped to the torn outline; otherwise it would
        // show on the transparent ground beside the tears.
        g.saveState();
        g.reduceClipRegion(p);
        grain(g, {0.0f, 0.0f, w, h}, Colour(0xff8a7a50), 0.08f, seed + 1, false);
        g.restoreState();
        return canvas.image;
    };
    // Each piece has a seed of its own, so the two torn ends do not mirror each other.
    return {{"tape_start", tapePiece(10, true, false, 11)},
            {"tape_mid", tapePiece(40, false, false, 12)},
            {"tape_end", tapePiece(10, false, true, 13)}};
}

vj::ScaledImage drawVuPanel(const Fonts& fonts)
{
    using namespace layout;
    Canvas canvas(editorWidth, vuPanelHeight);
    auto& g = *canvas.g;
    const Rectangle<float> area(0.0f, 0.0f, (float)editorWidth, (float)vuPanelHeight);
    // The plate covers the whole canvas and must come first; everything after it is painted on
    // top.
    panelPlate(g, area, Colour(0xff1f1d1b), Colour(0xff0d0c0b), 101, false);
    const Colour cream(0xffe9dfc4);

    // Title block with a thin gold rule.
    text(g, fonts.sans(22.0f), "Rev. VU", {22.0f, 34.0f, 130.0f, 28.0f}, cream,
         juce::Justification::centredLeft);
    g.setColour(Colour(0xffc9a04a));
    g.fillRect(22.0f, 64.0f, 110.0f, 1.0f);
    text(g, fonts.sans(8.0f, false), "VCA COMPRESSOR", {22.0f, 68.0f, 130.0f, 12.0f}, cream.withAlpha(0.7f),
         juce::Justification::centredLeft);

    const auto small = fonts.sans(7.0f, false);
    const auto thresholdCentre = centreOf(vuThreshold, vuThresholdSize);
    // Eleven ticks over 60 dB are 6 dB each, and a major of 5 leaves three long ones: at both ends
    // and in the middle.
    knobScale(g, thresholdCentre, 16.0f, 20.0f, 11, 5, cream, 0.8f);
    legend(g, fonts.sans(8.5f), "THRESHOLD", {thresholdCentre.x - 30.0f, 8.0f, 80.0f, 12.0f}, cream);
    for (auto led : {vuBelowLed, vuAboveLed})
        ledBezel(g, led, vuLedSize);
    text(g, fonts.sans(6.5f), "BELOW", {(float)vuBelowLed.x - 8.0f, 52.0f, 30.0f, 9.0f}, cream);
    text(g, fonts.sans(6.5f), "ABOVE", {(float)vuAboveLed.x - 8.0f, 52.0f, 30.0f, 9.0f}, cream);
    text(g, small, "-40", {thresholdCentre.x - 34.0f, 64.0f, 20.0f, 9.0f}, cream);
    text(g, small, "+20", {thresholdCentre.x + 12.0f, 64.0f, 20.0f, 9.0f}, cream);

    const auto compressionCentre = centreOf(vuCompression, vuCompressionSize);
    // Forty steps with a long tick every fifth give nine long ticks, one for each of the nine
    // ratios.
    knobScale(g, compressionCentre, 45.0f, 50.0f, 41, 5, cream, 0.9f);
    scaleNumbers(g, small, compressionCentre, 58.0f, {"1:1", "1.5", "2", "3", "4", "6", "10", "20", "INF"},
                 cream);
    legend(g, fonts.sans(8.5f), "COMPRESSION", {compressionCentre.x - 50.0f, 114.0f, 100.0f, 12.0f}, cream);

    const auto outCentre = centreOf(vuOutGain, vuOutGainSize);
    knobScale(g, outCentre, 28.0f, 32.0f, 21, 5, cream, 0.8f);
    legend(g, fonts.sans(8.5f), "OUTPUT GAIN", {outCentre.x - 40.0f, 101.0f, 80.0f, 12.0f}, cream);
    text(g, small, "-20", {outCentre.x - 40.0f, 86.0f, 16.0f, 9.0f}, cream);
    text(g, small, "+20", {outCentre.x + 24.0f, 86.0f, 16.0f, 9.0f}, cream);

    // The meter window: a backlit cream face with the needle's dB scale.
    const Rectangle<float> window((float)vuMeter.x, 4.0f, (float)vuMeterWidth, (float)vuMeterHeight - 8.0f);
    recessedRect(g, window.expanded(5.0f, 3.0f), 5.0f, Colour(0xff0a0a0a));
    juce::Path face;
    face.addRoundedRectangle(window, 3.0f);
    // The lamp seems to sit 30 units below the middle of the window; the glow reaches its darker
    // colour at the distance of the upper left corner.
    g.setGradientFill(juce::ColourGradient(Colour(0xfffbe8b0), window.getCentre().translated(0.0f, 30.0f),
                                           Colour(0xffc8a45c), window.getTopLeft(), true));
    g.fillPath(face);
    g.saveState();
    // Holds the scale inside the window. It has to be undone before the rim and the button
    // recesses are drawn, or they would be cut off.
    g.reduceClipRegion(face);
    // The pivot is in the coordinates of the needle image; adding the position of the meter moves
    // it to those of the panel.
    const auto pivot = needlePivot(vuMeterWidth, vuMeterHeight) + vuMeter.toFloat();
    // Takes a level through the same two steps as the moving needle, first to a frame and then to
    // an angle, so needle and print agree. With 257 frames 0 dB is frame 171 and 24 degrees.
    auto angleOf = [](float db) { return needleAngleForFrame(frameForDb(vuNeedleTable, db), needleFrames); };
    const Colour ink(0xff1c1812), red(0xffc0281c);

    juce::Path arc, redArc;
    // Arc angles too count clockwise from the top. The black arc ends where the thicker red one
    // begins, at 0 dB.
    arc.addCentredArc(pivot.x, pivot.y, 118.0f, 118.0f, 0.0f, angleOf(-20.0f), angleOf(0.0f), true);
    redArc.addCentredArc(pivot.x, pivot.y, 118.0f, 118.0f, 0.0f, angleOf(0.0f), angleOf(3.0f), true);
    g.setColour(ink);
    g.strokePath(arc, juce::PathStrokeType(1.0f));
    g.setColour(red);
    g.strokePath(redArc, juce::PathStrokeType(3.0f));
    for (const float db : {-20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f})
    {
        const float a = angleOf(db);
        g.setColour(db > 0.0f ? red : ink);
        g.drawLine({pivot.getPointOnCircumference(118.0f, a), pivot.getPointOnCircumference(126.0f, a)},
                   1.2f);
        g.setFont(fonts.sans(8.0f));
        // Negative levels are printed without their sign, as is usual on a VU face; only those
        // above 0 get a plus.
        g.drawText(db > 0.0f ? "+" + juce::String((int)db) : juce::String((int)-db),
                   Rectangle<float>(20.0f, 10.0f).withCentre(pivot.getPointOnCircumference(134.0f, a)),
                   juce::Justification::centred, false);
    }
    // A short tick for each whole dB from -20 to +2. Steps of 1.0 are exact in a float, so the
    // loop does not drift; the end at +3 already has its long tick.
    for (float db = -20.0f; db < 3.0f; db += 1.0f)
    {
        const float a = angleOf(db);
        g.setColour(db >= 0.0f ? red : ink);
        g.drawLine({pivot.getPointOnCircumference(118.0f, a), pivot.getPointOnCircumference(122.0f, a)},
                   0.6f);
    }
    text(g, fonts.sans(13.0f), "VU", {pivot.x - 20.0f, 62.0f, 40.0f, 16.0f}, ink);
    text(g, fonts.sans(6.5f, false), "TAVI VANTOR", {pivot.x - 40.0f, 78.0f, 80.0f, 9.0f},
         ink.withAlpha(0.6f));
    g.restoreState();
    g.setColour(Colour(0x30000000));
    g.drawRoundedRectangle(window, 3.0f, 1.5f);

    // Meter mode buttons and the solo pad.
    for (int i = 0; i < 3; ++i)
        recessedRect(g, (vuButtonArea(i) + vuButtons.toFloat()).expanded(2.0f), 4.0f, Colour(0xff080808));
    return canvas.image;
}

vj::ScaledImage drawXtPanel(const Fonts& fonts)
{
    using namespace layout;
    Canvas canvas(editorWidth, stripPanelHeight);
    auto& g = *canvas.g;
    const Rectangle<float> area(0.0f, 0.0f, (float)editorWidth, (float)stripPanelHeight);
    panelPlate(g, area, Colour(0xff3a3f46), Colour(0xff1d2126), 202, true);
    // A blue-grey band behind the knobs, the XT's signature.
    g.setColour(Colour(0x302f6fb0));
    // The band goes between plate and legends: drawn later it would tint the text as well.
    g.fillRect(80.0f, 0.0f, 120.0f, area.getHeight());
    stripPanelCommon(g, fonts, Colour(0xffdfe5ec), Colour(0xffa9c4e0), "Rev. XT", "VCA COMPRESSOR",
                     xtOverEasyButton, xtMeterModeButton, xtModeLedIn, xtModeLedOut, xtLevelMeter,
                     xtGainMeter);
    return canvas.image;
}

vj::ScaledImage drawAPanel(const Fonts& fonts)
{
    using namespace layout;
    Canvas canvas(editorWidth, stripPanelHeight);
    auto& g = *canvas.g;
    const Rectangle<float> area(0.0f, 0.0f, (float)editorWidth, (float)stripPanelHeight);
    panelPlate(g, area, Colour(0xff1a1a1b), Colour(0xff0b0b0c), 303, false);
    g.setColour(accent);
    // Covers the leftmost 6 units over the full height; the texts of the panel start at 18 and
    // stay clear of it.
    g.fillRect(0.0f, 0.0f, 6.0f, area.getHeight());
    stripPanelCommon(g, fonts, Colour(0xffcfcdc6), Colour(0xffeb6046), "Rev. A", "VCA COMPRESSOR",
                     aOverEasyButton, aMeterModeButton, aModeLedIn, aModeLedOut, aLevelMeter, aGainMeter);
    return canvas.image;
}

vj::ScaledImage drawMasterPanel(const Fonts& fonts)
{
    using namespace layout;
    Canvas canvas(editorWidth, masterPanelHeight);
    auto& g = *canvas.g;
    const Rectangle<float> area(0.0f, 0.0f, (float)editorWidth, (float)masterPanelHeight);
    panelPlate(g, area, Colour(0xff2b2b2d), Colour(0xff121213), 404, true);
    g.setColour(Colour(0x60000000));
    // A dark line along the top edge, over the light one of the plate, that looks like the shadow
    // of the panel above.
    g.fillRect(0.0f, 0.0f, area.getWidth(), 2.0f);

    const Colour legendColour(0xffbcbbb5);
    text(g, fonts.sans(26.0f), "TAVI VANTOR", {22.0f, 22.0f, 210.0f, 30.0f}, legendColour,
         juce::Justification::centredLeft);
    g.setColour(accent);
    g.fillRect(22.0f, 56.0f, 36.0f, 2.0f);
    text(g, fonts.sans(9.0f, false), "VIREON", {64.0f, 50.0f, 80.0f, 14.0f}, legendColour.withAlpha(0.75f),
         juce::Justification::centredLeft);

    legend(g, fonts.sans(8.0f), "REVISION", {246.0f, 30.0f, 140.0f, 12.0f}, legendColour);
    for (const auto& p : revisionButtons)
        recessedRect(
            g,
            Rectangle<float>((float)p.x, (float)p.y, (float)revisionButtonWidth, (float)revisionButtonHeight)
                .expanded(2.0f),
            4.0f, Colour(0xff070707));

    const auto small = fonts.sans(7.0f, false);
    // The name stands at a fixed height of 88, so the knobs drawn with this have to share one row.
    auto bigKnob = [&](Point<int> p, const juce::String& name, const juce::StringArray& numbers)
    {
        const auto c = centreOf(p, masterKnobSize);
        knobScale(g, c, 35.0f, 39.0f, 31, 5, legendColour.withAlpha(0.8f), 0.8f);
        scaleNumbers(g, small, c, 46.0f, numbers, legendColour.withAlpha(0.9f));
        legend(g, fonts.sans(8.5f), name, {c.x - 45.0f, 88.0f, 90.0f, 12.0f}, legendColour);
    };
    // The nine entries are 5 dB apart, and the empty ones only keep their places: "-10" is the
    // third, at -67.5 degrees, and "0" the fifth, at the top.
    bigKnob(inLevel, "INPUT", {"-20", "", "-10", "", "0", "", "+10", "", "+20"});
    bigKnob(parallel, "PARALLEL", {"DRY", "", "", "", "50", "", "", "", "WET"});
    bigKnob(outLevel, "OUTPUT", {"-20", "", "-10", "", "0", "", "+10", "", "+20"});

    // The first pair spells out its type because the type of the list is deduced from it; the
    // second can then do with plain braces.
    for (const auto& [p, name] :
         {std::pair<Point<int>, const char*>{harmonics, "HARMONICS"}, {lfSens, "LF SENS"}})
    {
        const auto c = centreOf(p, masterSmallKnobSize);
        knobScale(g, c, 19.0f, 22.0f, 11, 5, legendColour.withAlpha(0.8f), 0.7f);
        text(g, fonts.sans(7.0f), name, {c.x + 24.0f, c.y - 5.0f, 48.0f, 10.0f}, legendColour,
             juce::Justification::centredLeft);
    }

    // The middle of the toggle, on which its three texts are centred: "L / R" at the upper end of
    // the lever and "M / S" at the lower.
    const float sx = (float)midSide.x + (float)toggleWidth * 0.5f;
    text(g, fonts.sans(8.0f), "L / R", {sx - 30.0f, 0.0f, 60.0f, 9.0f}, legendColour);
    text(g, fonts.sans(8.0f), "M / S", {sx - 30.0f, 68.0f, 60.0f, 10.0f}, legendColour);
    legend(g, fonts.sans(7.0f), "MODE", {sx - 30.0f, 88.0f, 60.0f, 12.0f}, legendColour.withAlpha(0.7f));
    return canvas.image;
}

juce::String trashIconSvg()
{
    // Adjacent literals join into one string without line breaks, and raw ones spare the escapes
    // for the quotes. The dark bars come after the bin, as SVG paints later shapes over earlier
    // ones.
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
           R"(<path fill="#bcbbb5" d="M5.5 1h5l.5 1.5H14v1.5H2V2.5h3zM3 5h10l-.8 9.2a1 1 0 0 1-1 .8H4.8a1 1 0 0 1-1-.8z"/>)"
           R"(<path fill="#282828" d="M6 7h1v6H6zM9 7h1v6H9z"/></svg>)";
}

} // namespace assetgen
