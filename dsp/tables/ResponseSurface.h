#pragma once

#include "dsp/maths/Interpolators.h"

#include <memory>
#include <vector>

/** An N-dimensional table (N = 2, 3 or 4) of doubles over a rectangular grid,
    evaluated by multilinear interpolation: each level brackets its coordinate
    on its axis, evaluates the two bracketing children at the remaining
    coordinates and blends them linearly. Beyond the first or last breakpoint
    every level extrapolates from its outer interval; nothing is clamped.

    The innermost level is a row of LinearRandomStepInterpolator leaves that
    borrow the value rows; the axes and values (row-major, first coordinate
    outermost) are borrowed too and must outlive the surface. Building
    allocates; evaluation does not. */
class ResponseSurface
{
public:
    ResponseSurface(const double* outerAxis, const double* innerAxis, int outerCount, int innerCount,
                    const double* values);
    ResponseSurface(const double* axis1, const double* axis2, const double* axis3, int count1, int count2,
                    int count3, const double* values);
    /** Over the axes and sizes of the general set (u, g, z, v). */
    explicit ResponseSurface(const double* values);

    ResponseSurface(const ResponseSurface&) = delete;
    ResponseSurface& operator=(const ResponseSurface&) = delete;

    double evaluate(double x1, double x2) const noexcept;
    double evaluate(double x1, double x2, double x3) const noexcept;
    double evaluate(double x1, double x2, double x3, double x4) const noexcept;

    int dimensions() const noexcept { return dimensions_; }

private:
    ResponseSurface(const double* const* axes, const int* counts, int dimensions, const double* values);
    double evaluate_(const double* coordinates) const noexcept;

    const double* axis_;
    int count_;
    int dimensions_;
    std::vector<std::unique_ptr<ResponseSurface>> children_;
    std::vector<std::unique_ptr<LinearRandomStepInterpolator>> leaves_;
};

/** The bracketing interval of x on an ascending axis by bisection (the first
    or last interval outside the axis): indices[0..1] and their axis values. */
void findBracket(double x, const double* axis, int count, double bracket[2], int indices[2]) noexcept;

/** The straight line through (axis[0], values[0]) and (axis[1], values[1]) at x. */
inline double lerpBetween(double x, const double axis[2], const double values[2]) noexcept
{
    return values[0] + (x - axis[0]) / (axis[1] - axis[0]) * (values[1] - values[0]);
}
