/*
 * Builds a tree over a row-major value table and evaluates it by nested linear interpolation. The
 * private constructor peels off the outermost axis and makes one child per breakpoint, down to two
 * dimensions, where the children are leaf interpolators over single rows. Evaluation follows the
 * same path: each level picks two neighbouring children, passes them the remaining coordinates and
 * blends their results.
 */
#include "dsp/tables/ResponseSurface.h"

#include "dsp/tables/ResponseTables.h"

#include <algorithm>

// Keeps axis[lo] <= x < axis[hi] when x is inside the axis, so a breakpoint belongs to the
// interval above it: on 0, 1, 2, 3, x = 1 gives indices 1 and 2. Values outside end in the first
// or last interval. The axis needs at least two distinct breakpoints, because lerpBetween divides
// by their distance.
void findBracket(double x, const double* axis, int count, double bracket[2], int indices[2]) noexcept
{
    int lo = 0;
    int hi = count - 1;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        if (x < axis[mid])
            hi = mid;
        else
            lo = mid;
    }
    lo = std::clamp(lo, 0, count - 1);
    hi = std::clamp(hi, 0, count - 1);
    indices[0] = lo;
    indices[1] = hi;
    bracket[0] = axis[lo];
    bracket[1] = axis[hi];
}

// dimensions must be at least 2. A child covers the product of the inner counts: for sizes 26, 25,
// 13, 13 that is 4225 values, so child i starts at values + i * 4225. Only one of leaves_ and
// children_ is filled at each level.
ResponseSurface::ResponseSurface(const double* const* axes, const int* counts, int dimensions,
                                 const double* values)
    : axis_(axes[0]), count_(counts[0]), dimensions_(dimensions)
{
    int childSize = 1;
    for (int d = 1; d < dimensions; ++d)
        childSize *= counts[d];
    for (int i = 0; i < count_; ++i)
    {
        const double* childValues = values + static_cast<size_t>(i) * static_cast<size_t>(childSize);
        if (dimensions == 2)
            leaves_.push_back(std::make_unique<LinearRandomStepInterpolator>(axes[1], childValues, counts[1],
                                                                             BaseInterpolator::borrow));
        else
            children_.push_back(std::unique_ptr<ResponseSurface>(
                new ResponseSurface(axes + 1, counts + 1, dimensions - 1, childValues)));
    }
}

// The temporary arrays live until the delegated constructor returns, which is enough: it stores
// the axis pointers they contain, not pointers to the arrays.
ResponseSurface::ResponseSurface(const double* outerAxis, const double* innerAxis, int outerCount,
                                 int innerCount, const double* values)
    : ResponseSurface(std::array<const double*, 2>{outerAxis, innerAxis}.data(),
                      std::array<int, 2>{outerCount, innerCount}.data(), 2, values)
{
}

ResponseSurface::ResponseSurface(const double* axis1, const double* axis2, const double* axis3, int count1,
                                 int count2, int count3, const double* values)
    : ResponseSurface(std::array<const double*, 3>{axis1, axis2, axis3}.data(),
                      std::array<int, 3>{count1, count2, count3}.data(), 3, values)
{
}

ResponseSurface::ResponseSurface(const double* values)
    : ResponseSurface(
          std::array<const double*, 4>{response_tables::uCoarse.data(), response_tables::gZero.data(),
                                       response_tables::zGeneral.data(), response_tables::vGeneral.data()}
              .data(),
          std::array<int, 4>{static_cast<int>(response_tables::uCoarse.size()),
                             static_cast<int>(response_tables::gZero.size()),
                             static_cast<int>(response_tables::zGeneral.size()),
                             static_cast<int>(response_tables::vGeneral.size())}
              .data(),
          4, values)
{
}

// Reads dimensions_ entries from coordinates. The two-way recursion ends in 2, 4 or 8 leaf
// evaluations for 2, 3 or 4 dimensions.
double ResponseSurface::evaluate_(const double* coordinates) const noexcept
{
    double bracket[2];
    int indices[2];
    findBracket(coordinates[0], axis_, count_, bracket, indices);
    double values[2];
    for (int i = 0; i < 2; ++i)
        values[i] = dimensions_ == 2 ? leaves_[static_cast<size_t>(indices[i])]->evaluate(coordinates[1])
                                     : children_[static_cast<size_t>(indices[i])]->evaluate_(coordinates + 1);
    return lerpBetween(coordinates[0], bracket, values);
}

// The number of arguments must equal dimensions(), here and in the overloads below, because
// evaluate_ reads that many entries of c.
double ResponseSurface::evaluate(double x1, double x2) const noexcept
{
    const double c[] = {x1, x2};
    return evaluate_(c);
}

double ResponseSurface::evaluate(double x1, double x2, double x3) const noexcept
{
    const double c[] = {x1, x2, x3};
    return evaluate_(c);
}

double ResponseSurface::evaluate(double x1, double x2, double x3, double x4) const noexcept
{
    const double c[] = {x1, x2, x3, x4};
    return evaluate_(c);
}
