/*
 * Builds points, ranges and rectangles from linear terms and relates them by adding equations to
 * the system behind those terms. Positions become usable only after that system has been solved;
 * toRectangle then turns them into pixels.
 */
#include "vj/gui/LayoutGuides.h"

namespace vj
{

GuidePoint::GuidePoint(LinearSystem& system, const juce::String& name)
    : x(system.addVariable(name + ".x")), y(system.addVariable(name + ".y"))
{
}

GuideRange::GuideRange(LinearSystem& system, const juce::String& name)
    : start(system.addVariable(name + ".start")), end(system.addVariable(name + ".end"))
{
}

GuideRectangle::GuideRectangle(LinearSystem& system, const juce::String& name)
    : left(system.addVariable(name + ".left")), right(system.addVariable(name + ".right")),
      top(system.addVariable(name + ".top")), bottom(system.addVariable(name + ".bottom"))
{
}

GuideRectangle::GuideRectangle(LinearTerm l, LinearTerm r, LinearTerm t, LinearTerm b)
    : left(std::move(l)), right(std::move(r)), top(std::move(t)), bottom(std::move(b))
{
}

// Reuses the existing top and bottom terms, so the result follows this rectangle vertically and
// adds no variables.
GuideRectangle GuideRectangle::withHorizontalRange(const LinearTerm& newLeft,
                                                   const LinearTerm& newRight) const
{
    return {newLeft, newRight, top, bottom};
}

void GuideRectangle::constrainEqual(const GuideRectangle& other) const
{
    top.constrainEqual(other.top);
    bottom.constrainEqual(other.bottom);
    left.constrainEqual(other.left);
    right.constrainEqual(other.right);
}

juce::Rectangle<int> GuideRectangle::toRectangle() const
{
    // The single-precision solution lands a hair beside whole pixels (199.99997 for 200).
    const int l = juce::roundToInt(left.evaluate()), r = juce::roundToInt(right.evaluate());
    // Rounding edges keeps neighbours that share an edge touching: edges at 10.4 and 20.6 become
    // 10 and 21, a width of 11, where rounding the width 10.2 would give 10.
    const int t = juce::roundToInt(top.evaluate()), b = juce::roundToInt(bottom.evaluate());
    return {l, t, r - l, b - t};
}

LinearTerm makeEqualGaps(const juce::Array<GuideRectangle>& rectangles, const GuideRectangle& container)
{
    if (rectangles.isEmpty())
        return container.width();

    // The gap is an expression over existing edges, not a new variable. Three rectangles have four
    // gaps and get three equations: the last gap, the second inner gap and the first inner gap.
    const auto gap = rectangles.getReference(0).left - container.left;
    (container.right - rectangles.getReference(rectangles.size() - 1).right).constrainEqual(gap);
    if (rectangles.size() >= 2)
        makeEqualInnerGaps(rectangles).constrainEqual(gap);
    return gap;
}

LinearTerm makeEqualInnerGaps(const juce::Array<GuideRectangle>& rectangles)
{
    const int n = rectangles.size();
    if (n < 2)
        return LinearTerm(0.0f);

    const auto firstGap = rectangles.getReference(1).left - rectangles.getReference(0).right;
    // Stops at 1 because the pair 0 and 1 is the reference itself; equating it with itself would
    // add 0 == 0 and make the matrix singular.
    for (int i = n - 2; i >= 1; --i)
        (rectangles.getReference(i + 1).left - rectangles.getReference(i).right).constrainEqual(firstGap);
    return firstGap;
}

} // namespace vj
