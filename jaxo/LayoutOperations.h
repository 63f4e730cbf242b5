#pragma once

#include "jaxo/ComponentOperation.h"
#include "jaxo/RectangleOperation.h"

namespace jaxo
{

/* Value objects that each set one or two edges or the size of a component or a rectangle.
   Applied one after another, later operations see what earlier ones did:
   applyOperation (applyOperation (c, SetSize (40, 20)), SetRightX (100)). Component setters clamp
   negative sizes to 0 as JUCE does; rectangles keep what the arithmetic gives. */

class SetSize : public ComponentOperation, public RectangleOperation<int>
{
public:
    SetSize(int width, int height) : width(width), height(height) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int width, height;
};

class SetHeight : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetHeight(int height) : height(height) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int height;
};

class SetY : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetY(int y) : y(y) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int y;
};

/** Moves so that the bottom edge lands on the given coordinate; the size stays. */
class SetBottomY : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetBottomY(int bottom) : bottom(bottom) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int bottom;
};

/** Moves the bottom edge and keeps the top one; a bottom above the top gives height 0. */
class SetBottom : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetBottom(int bottom) : bottom(bottom) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int bottom;
};

/** Moves so that the right edge lands on the given coordinate; the size stays. */
class SetRightX : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetRightX(int right) : right(right) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int right;
};

/** Moves the horizontal centre; the vertical position stays. */
class SetCentreX : public ComponentOperation, public RectangleOperation<int>
{
public:
    explicit SetCentreX(int centreX) : centreX(centreX) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int centreX;
};

class SetXAndWidth : public ComponentOperation, public RectangleOperation<int>
{
public:
    SetXAndWidth(int x, int width) : x(x), width(width) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int x, width;
};

class SetLeftAndRight : public SetXAndWidth
{
public:
    SetLeftAndRight(int left, int right) : SetXAndWidth(left, right - left) {}
};

class SetSameXAndWidthAs : public SetXAndWidth
{
public:
    explicit SetSameXAndWidthAs(juce::Rectangle<int> r) : SetXAndWidth(r.getX(), r.getWidth()) {}
};

class SetYAndHeight : public ComponentOperation, public RectangleOperation<int>
{
public:
    SetYAndHeight(int y, int height) : y(y), height(height) {}
    void apply(juce::Component& component) const override;
    void apply(juce::Rectangle<int>& r) const override;

private:
    int y, height;
};

class SetSameYAndHeightAs : public SetYAndHeight
{
public:
    explicit SetSameYAndHeightAs(juce::Rectangle<int> r) : SetYAndHeight(r.getY(), r.getHeight()) {}
    explicit SetSameYAndHeightAs(const juce::Component& c) : SetYAndHeight(c.getY(), c.getHeight()) {}
};

/** Applies the operation and returns the target, so that applications chain in one expression. */
juce::Component& applyOperation(juce::Component& target, const ComponentOperation& operation);
juce::Rectangle<int>& applyOperation(juce::Rectangle<int>& target, const RectangleOperation<int>& operation);

} // namespace jaxo
