#pragma once

#include "vj/gui/LinearSystem.h"

#include <juce_graphics/juce_graphics.h>

namespace vj
{

/* Layout guides: positions to be found by a LinearSystem, named after the guide with a suffix
   per coordinate ("area.left"). */

struct GuidePoint
{
    GuidePoint(LinearSystem& system, const juce::String& name);
    LinearTerm x, y;
};

struct GuideRange
{
    GuideRange(LinearSystem& system, const juce::String& name);
    LinearTerm length() const { return end - start; }
    LinearTerm start, end;
};

struct GuideRectangle
{
    GuideRectangle(LinearSystem& system, const juce::String& name);
    GuideRectangle(LinearTerm left, LinearTerm right, LinearTerm top, LinearTerm bottom);

    LinearTerm width() const { return right - left; }
    LinearTerm height() const { return bottom - top; }
    GuideRectangle withHorizontalRange(const LinearTerm& newLeft, const LinearTerm& newRight) const;
    /** Adds top, bottom, left and right equal to the other's, in this order. */
    void constrainEqual(const GuideRectangle& other) const;
    /** The solved rectangle, each edge rounded to the nearest pixel before the sizes are taken. */
    juce::Rectangle<int> toRectangle() const;

    LinearTerm left, right, top, bottom;
};

/** Constrains the gaps before the first rectangle, between neighbours and after the last one
    within the container to one term, which it returns; with no rectangles it adds nothing and
    returns the container's width. */
LinearTerm makeEqualGaps(const juce::Array<GuideRectangle>& rectangles, const GuideRectangle& container);
/** Constrains the gaps between neighbours to the first one and returns it; 0 for fewer than two. */
LinearTerm makeEqualInnerGaps(const juce::Array<GuideRectangle>& rectangles);

} // namespace vj
