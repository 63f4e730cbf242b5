/*
 * Checks interval search on an axis and linear interpolation in tables with two and three axes.
 * The tables are filled from functions that multilinear interpolation reproduces up to rounding,
 * so the expected value at a point is the function itself, inside the grid and beyond it.
 */
#include "dsp/tables/ResponseSurface.h"

#include <gtest/gtest.h>

namespace
{

const double kOuter[] = {0.0, 1.0, 2.0};
const double kMiddle[] = {0.0, 10.0};
const double kInner[] = {-1.0, 0.0, 1.0, 2.0};

// f(a, b, c) = 100 a + b + 1000 c, a plane, stored row-major with a outermost.
double plane(double a, double b, double c)
{
    return 100.0 * a + b + 1000.0 * c;
}

} // namespace

TEST(FindBracket, BisectsToTheIntervalAndUsesTheEndIntervalsOutside)
{
    const double axis[] = {0.0, 0.5, 1.0, 1.5};
    const struct
    {
        double x;
        int lo, hi;
    } cases[] = {{0.7, 1, 2}, {0.5, 1, 2}, {-3.0, 0, 1}, {1.5, 2, 3}, {9.0, 2, 3}};
    for (const auto& c : cases)
    {
        double bracket[2];
        int indices[2];
        findBracket(c.x, axis, 4, bracket, indices);
        EXPECT_EQ(indices[0], c.lo) << c.x;
        EXPECT_EQ(indices[1], c.hi) << c.x;
        EXPECT_EQ(bracket[0], axis[c.lo]);
        EXPECT_EQ(bracket[1], axis[c.hi]);
    }
}

TEST(ResponseSurface, ThreeAxisTablesReadRowMajorAndExtrapolateLinearly)
{
    double values[3 * 2 * 4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int l = 0; l < 4; ++l)
                values[(i * 2 + j) * 4 + l] = plane(kOuter[i], kMiddle[j], kInner[l]);
    const ResponseSurface surface(kOuter, kMiddle, kInner, 3, 2, 4, values);
    EXPECT_EQ(surface.dimensions(), 3);

    // The first two points are opposite grid corners and the third lies inside; the others leave
    // the grid on one or more axes.
    const double points[][3] = {{0.0, 0.0, -1.0}, {2.0, 10.0, 2.0}, {1.3, 4.0, 0.25},
                                {-1.0, 0.0, 0.0}, {3.5, 20.0, 5.0}, {1.0, -7.0, -4.0}};
    for (const auto& p : points)
        EXPECT_NEAR(surface.evaluate(p[0], p[1], p[2]), plane(p[0], p[1], p[2]), 1e-9)
            << p[0] << ", " << p[1] << ", " << p[2];
}

TEST(ResponseSurface, TwoAxisTablesInterpolateBilinearly)
{
    // f(a, c) = a * c is bilinear, so interpolation reproduces it exactly.
    double values[3 * 4];
    for (int i = 0; i < 3; ++i)
        for (int l = 0; l < 4; ++l)
            values[i * 4 + l] = kOuter[i] * kInner[l];
    const ResponseSurface surface(kOuter, kInner, 3, 4, values);
    // The cell's corners hold 0, 0, 0 and 1, and its centre is their mean, 0.25.
    EXPECT_NEAR(surface.evaluate(0.5, 0.5), 0.25, 1e-12);
    EXPECT_NEAR(surface.evaluate(1.5, -0.5), -0.75, 1e-12);
    EXPECT_NEAR(surface.evaluate(4.0, 3.0), 12.0, 1e-12); // extrapolated from the last cell
}
