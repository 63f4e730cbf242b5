/*
 * An immutable-style value type for rounded corners: each without function returns a copy with one
 * radius set to zero and leaves the original as it was.
 */
#pragma once

namespace jaxo
{

/** Four independent corner radii of a rounded rectangle. */
struct CornerRadii
{
    CornerRadii() = default;
    explicit CornerRadii(float radius)
        : topLeft(radius), topRight(radius), bottomLeft(radius), bottomRight(radius)
    {
    }
    // In each initializer the outer name is the member and the inner one the parameter.
    CornerRadii(float topLeft, float topRight, float bottomLeft, float bottomRight)
        : topLeft(topLeft), topRight(topRight), bottomLeft(bottomLeft), bottomRight(bottomRight)
    {
    }

    // The braces call the four-radius constructor, so the order top left, top right, bottom left,
    // bottom right matters.
    CornerRadii withoutTopLeft() const { return {0.0f, topRight, bottomLeft, bottomRight}; }
    CornerRadii withoutTopRight() const { return {topLeft, 0.0f, bottomLeft, bottomRight}; }
    CornerRadii withoutBottomLeft() const { return {topLeft, topRight, 0.0f, bottomRight}; }
    CornerRadii withoutBottomRight() const { return {topLeft, topRight, bottomLeft, 0.0f}; }

    // Compares exactly, without a tolerance.
    bool operator==(const CornerRadii& other) const
    {
        return topLeft == other.topLeft && topRight == other.topRight && bottomLeft == other.bottomLeft &&
               bottomRight == other.bottomRight;
    }

    float topLeft = 0.0f;
    float topRight = 0.0f;
    float bottomLeft = 0.0f;
    float bottomRight = 0.0f;
};

} // namespace jaxo
