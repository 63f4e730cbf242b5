/*
 * Evaluates linear and Catmull-Rom curves through tabulated points. A table lookup first picks a
 * segment, by bisection or by scaling the offset from the first abscissa, then turns x into a
 * fraction t of that segment and applies the curve law. The interpolator classes read the one
 * table held by BaseInterpolator; the cubic ones compute their coefficients once when built, so
 * borrowed y values must not change afterwards. The free functions work on plain arrays and keep
 * nothing between calls.
 */
#include "dsp/maths/Interpolators.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{

double* copyOf(const double* source, int n)
{
    auto* copy = new double[static_cast<size_t>(n)];
    std::memcpy(copy, source, sizeof(double) * static_cast<size_t>(n));
    return copy;
}

// Halves the bracket until lo and hi are neighbours. An x equal to xs[mid] moves lo, so a point
// belongs to the segment it starts: xs = {0, 1, 3, 7} and x = 3 give lo = 2, hi = 3. The ends are
// never compared, so an x outside the table lands in the first or last segment.
void binarySearch(double x, const double* xs, int n, int& lo, int& hi) noexcept
{
    lo = 0;
    hi = n - 1;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        if (x < xs[mid])
            hi = mid;
        else
            lo = mid;
    }
}

struct CubicCoefficients
{
    double c1, c2, c3;
};

// The curve passes y1 at t = 0 and y2 at t = 1, because c1 + c2 + c3 = y2 - y1. For 0, 1, 4, 9 the
// result is c1 = 2, c2 = 1, c3 = 0, which gives 2.25 at t = 0.5.
CubicCoefficients catmullRom(double y0, double y1, double y2, double y3) noexcept
{
    const double c1 = (y2 - y0) / 2.0;
    const double c3 = (y3 - y0) / 2.0 + 1.5 * (y1 - y2);
    return {c1, y0 - y1 + c1 - c3, c3};
}

double horner(const CubicCoefficients& c, double y, double t) noexcept
{
    return ((c.c3 * t + c.c2) * t + c.c1) * t + y;
}

} // namespace

int checkedFloor(double d) noexcept
{
    // The comparison is false for NaN as well.
    if (!(d >= static_cast<double>(INT_MIN) + 1.0 && d < static_cast<double>(INT_MAX)))
        return INT_MIN;
    // The range check keeps this cast defined, and its lower bound leaves room to subtract 1
    // without overflow. 2.7 gives 2 and -0.25 gives -1.
    const int truncated = static_cast<int>(d);
    return d < 0.0 ? truncated - 1 : truncated;
}

BaseInterpolator::BaseInterpolator(const double* x, const double* y, int n, Ownership ownership)
    : x_(x), y_(y), n_(n), ownership_(ownership)
{
    if (ownership == copyAndFree || ownership == copy)
    {
        // Both copies must exist before the given arrays are deleted below. From here on x_ and y_
        // are owned, which is why the destructor frees them in every mode but borrow.
        x_ = copyOf(x, n);
        y_ = copyOf(y, n);
        if (ownership == copyAndFree)
        {
            delete[] x;
            delete[] y;
        }
    }
}

BaseInterpolator::~BaseInterpolator()
{
    if (ownership_ != borrow)
    {
        delete[] x_;
        delete[] y_;
    }
}

void BaseRandomStepInterpolator::findSegment_(double x, int& lo, int& hi) const noexcept
{
    binarySearch(x, x_, n_, lo, hi);
}

int BaseUnityStepInterpolator::segment_(double x) const noexcept
{
    return checkedFloor(x - x_[0]);
}

// The null arguments are ignored when a concrete class is built: it constructs the virtual base
// itself, before this constructor runs, so x_ already points at the real table. step_ is declared
// before inverseStep_ and is therefore ready for the division.
BaseConstantStepInterpolator::BaseConstantStepInterpolator(double step)
    : BaseInterpolator(nullptr, nullptr, 0, borrow), step_(step == 0.0 ? std::fabs(x_[1] - x_[0]) : step),
      inverseStep_(1.0 / step_)
{
}

int BaseConstantStepInterpolator::segment_(double x) const noexcept
{
    return checkedFloor((x - x_[0]) * inverseStep_);
}

double LinearBaseInterpolator::heldLinear_(int lo, double t) const noexcept
{
    if (lo < 0)
        return y_[0];
    if (lo >= n_ - 1)
        return y_[n_ - 1];
    return y_[lo] + (y_[lo + 1] - y_[lo]) * t;
}

HermiteBaseInterpolator::HermiteBaseInterpolator()
    : BaseInterpolator(nullptr, nullptr, 0, borrow), c1_(new double[static_cast<size_t>(n_)]()),
      c2_(new double[static_cast<size_t>(n_)]()), c3_(new double[static_cast<size_t>(n_)]())
{
    // Segment k needs the points k - 1 to k + 2, hence the bounds. Entries outside 1..n-3 stay
    // zero, and heldCubic_ returns before reading them.
    for (int k = 1; k <= n_ - 3; ++k)
    {
        const CubicCoefficients c = catmullRom(y_[k - 1], y_[k], y_[k + 1], y_[k + 2]);
        c1_[k] = c.c1;
        c2_[k] = c.c2;
        c3_[k] = c.c3;
    }
}

HermiteBaseInterpolator::~HermiteBaseInterpolator()
{
    delete[] c1_;
    delete[] c2_;
    delete[] c3_;
}

double HermiteBaseInterpolator::heldCubic_(int k, double t) const noexcept
{
    if (k < 1)
        return y_[1];
    if (k + 1 > n_ - 2)
        return y_[n_ - 2];
    return horner({c1_[k], c2_[k], c3_[k]}, y_[k], t);
}

double LinearRandomStepInterpolator::evaluate(double x) const noexcept
{
    int lo, hi;
    findSegment_(x, lo, hi);
    return y_[lo] + (y_[hi] - y_[lo]) * (x - x_[lo]) / (x_[hi] - x_[lo]);
}

double LinearUnityStepInterpolator::evaluate(double x) const noexcept
{
    const int lo = segment_(x);
    // A held segment passes a fraction of 0 so that x_[lo] is not read with an index outside the
    // table. Unit spacing makes x - x_[lo] the fraction itself.
    return lo < 0 || lo >= n_ - 1 ? heldLinear_(lo, 0.0) : heldLinear_(lo, x - x_[lo]);
}

double LinearConstantStepInterpolator::evaluate(double x) const noexcept
{
    const int lo = segment_(x);
    return lo < 0 || lo >= n_ - 1 ? heldLinear_(lo, 0.0) : heldLinear_(lo, (x - x_[lo]) * inverseStep_);
}

double HermiteRandomStepInterpolator::evaluate(double x) const noexcept
{
    int lo, hi;
    findSegment_(x, lo, hi);
    // The end segments lack a neighbour on one side, so they are held here instead of extrapolated
    // from the clamped search result.
    if (lo < 1)
        return y_[1];
    if (hi > n_ - 2)
        return y_[n_ - 2];
    return heldCubic_(lo, (x - x_[lo]) / (x_[hi] - x_[lo]));
}

double HermiteUnityStepInterpolator::evaluate(double x) const noexcept
{
    const int k = segment_(x);
    return k < 1 || k + 1 > n_ - 2 ? heldCubic_(k, 0.0) : heldCubic_(k, x - x_[k]);
}

double HermiteConstantStepInterpolator::evaluate(double x) const noexcept
{
    const int k = segment_(x);
    return k < 1 || k + 1 > n_ - 2 ? heldCubic_(k, 0.0) : heldCubic_(k, (x - x_[k]) * inverseStep_);
}

double interpolateLinear(double x, const double* xs, const double* ys, int n) noexcept
{
    int lo, hi;
    binarySearch(x, xs, n, lo, hi);
    return ys[lo] + (ys[hi] - ys[lo]) * (x - xs[lo]) / (xs[hi] - xs[lo]);
}

double interpolateHermite(double x, const double* xs, const double* ys, int n) noexcept
{
    int lo, hi;
    binarySearch(x, xs, n, lo, hi);
    if (lo < 1)
        return ys[1];
    if (hi > n - 2)
        return ys[n - 2];
    const double t = (x - xs[lo]) / (xs[hi] - xs[lo]);
    // The two returns above guarantee that lo - 1 and hi + 1 are valid indices.
    return horner(catmullRom(ys[lo - 1], ys[lo], ys[hi], ys[hi + 1]), ys[lo], t);
}

// x1 and x2 must differ. Nothing is clamped: an x outside them continues the same cubic.
double interpolateCubic(double x, double x1, double x2, double y0, double y1, double y2, double y3) noexcept
{
    const double t = (x - x1) / (x2 - x1);
    return horner(catmullRom(y0, y1, y2, y3), y1, t);
}

void findFourPointNeighbourhood(double x, const double* xs, int n, double values[4], int indices[4],
                                SegmentSearch search) noexcept
{
    // Wider than int because checkedFloor can return INT_MIN, from which lo - 1 would overflow
    // before the clamp.
    long long lo = 0;
    long long hi = 1;
    switch (search)
    {
    case SegmentSearch::unityStep:
        lo = checkedFloor(x - xs[0]);
        hi = lo + 1;
        break;
    case SegmentSearch::constantStep:
    {
        // Rounding gives a whole number of points per unit: a spacing of 0.1 yields exactly 10.
        const double k = std::round(1.0 / std::fabs(xs[1] - xs[0]));
        lo = checkedFloor((x - xs[0]) * k);
        hi = lo + 1;
        break;
    }
    case SegmentSearch::binarySearch:
    {
        int l, h;
        binarySearch(x, xs, n, l, h);
        lo = l;
        hi = h;
        break;
    }
    }
    // At the ends indices repeat: lo = 0, hi = 1 in a table of five gives 0, 0, 1, 2.
    const long long around[4] = {lo - 1, lo, hi, hi + 1};
    for (int i = 0; i < 4; ++i)
    {
        indices[i] = static_cast<int>(std::clamp<long long>(around[i], 0, n - 1));
        values[i] = xs[indices[i]];
    }
}
