/*
 * Builds a closed outline clockwise from the top left corner, which the fill and stroke functions
 * then draw. radiiForButton prepares radii for it by squaring the corners where buttons join.
 */
#include "jaxo/RoundedRectangle.h"

#include <algorithm>

namespace jaxo
{

juce::Path makeRoundedRectanglePath(juce::Rectangle<float> r, const CornerRadii& radii)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // Keeps two arcs on one side from overlapping: a 100 by 20 rectangle has the limit 10, so a
    // radius of 16 becomes 10 and the arcs on the short sides just meet.
    const float limit = std::min(w / 2.0f, h / 2.0f);
    const auto limited = [limit](float radius) { return std::min(radius, limit); };
    const float tl = limited(radii.topLeft), tr = limited(radii.topRight);
    const float br = limited(radii.bottomRight), bl = limited(radii.bottomLeft);
    constexpr float pi = juce::MathConstants<float>::pi;

    juce::Path path;
    // A zero radius needs its own branch because addCentredArc adds nothing for it, which would
    // lose the corner point. Angles run clockwise from the top, so -pi / 2 to 0 is the top left
    // quarter. Only this first arc starts a sub-path; the later ones pass false and are joined by
    // a line, which draws the straight sides.
    if (tl == 0.0f)
        path.startNewSubPath(x, y);
    else
        path.addCentredArc(x + tl, y + tl, tl, tl, 0.0f, -pi / 2.0f, 0.0f, true);

    if (tr == 0.0f)
        path.lineTo(x + w, y);
    else
        path.addCentredArc(x + w - tr, y + tr, tr, tr, 0.0f, 0.0f, pi / 2.0f, false);

    if (br == 0.0f)
        path.lineTo(x + w, y + h);
    else
        path.addCentredArc(x + w - br, y + h - br, br, br, 0.0f, pi / 2.0f, pi, false);

    if (bl == 0.0f)
        path.lineTo(x, y + h);
    else
        path.addCentredArc(x + bl, y + h - bl, bl, bl, 0.0f, pi, 1.5f * pi, false);

    path.closeSubPath();
    return path;
}

void fillRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> r, const CornerRadii& radii,
                          juce::Colour colour)
{
    juce::Graphics::ScopedSaveState saved(g);
    g.setColour(colour);
    g.fillPath(makeRoundedRectanglePath(r, radii));
}

void fillRoundedRectangleWithCurrentFill(juce::Graphics& g, juce::Rectangle<float> r,
                                         const CornerRadii& radii)
{
    g.fillPath(makeRoundedRectanglePath(r, radii));
}

void strokeRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> r, const CornerRadii& radii,
                            const juce::PathStrokeType& stroke)
{
    g.strokePath(makeRoundedRectanglePath(r, radii), stroke, juce::AffineTransform());
}

CornerRadii radiiForButton(CornerRadii radii, const juce::Button& button)
{
    // The edges are handled independently and each clears two corners, so they combine: connected
    // at the bottom and on the left leaves only the top right corner round.
    if (button.isConnectedOnTop())
        radii.topLeft = radii.topRight = 0.0f;
    if (button.isConnectedOnBottom())
        radii.bottomLeft = radii.bottomRight = 0.0f;
    if (button.isConnectedOnLeft())
        radii.topLeft = radii.bottomLeft = 0.0f;
    if (button.isConnectedOnRight())
        radii.topRight = radii.bottomRight = 0.0f;
    return radii;
}

} // namespace jaxo
