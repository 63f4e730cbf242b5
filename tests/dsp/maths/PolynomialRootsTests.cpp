/*
 * Checks the root finder on polynomials with known roots, up to degree 7, together with the
 * quadratic and eigenvalue routines beside it. Up to degree 3 the roots are compared in a fixed
 * order. The quartic's roots are sorted first, and higher degrees are built by expanding chosen
 * roots and matching what is found to the nearest true one. Constants count as success and leave
 * the output arrays alone, while a failure clears them.
 */
#include "dsp/maths/PolynomialRoots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

namespace
{

// Seven entries hold the roots of the highest degree tested. They start at zero, so a test that
// must detect a write of zero, or no write, stores another value first.
struct Roots
{
    double real[7] = {};
    double imaginary[7] = {};
};

// Multiplies out prod (s - r_k) in double precision, ascending.
std::vector<double> expand(const std::vector<std::complex<double>>& roots)
{
    std::vector<std::complex<double>> c{1.0};
    for (const auto& r : roots)
    {
        c.push_back(0.0);
        // Multiplying by (s - r) shifts the coefficients up and subtracts r times the old ones.
        // Going from the top down keeps c[i - 1] unmodified until it is used. The roots -1 + 2i
        // and -1 - 2i give {1 - 2i, 1}, then {5, 2, 1}.
        for (size_t i = c.size() - 1; i > 0; --i)
            c[i] = c[i - 1] - r * c[i];
        c[0] = -r * c[0];
    }
    // Complex roots have to be passed in conjugate pairs. Their imaginary parts then cancel and
    // can be dropped here.
    std::vector<double> out;
    for (const auto& x : c)
        out.push_back(x.real());
    return out;
}

} // namespace

TEST(SolveQuadratic, GivesThePositiveImaginaryPartOrTheLargerRootFirst)
{
    Roots r;
    // The arguments are p and q of s^2 + p s + q, so 2 and 5 give -1 + 2i and -1 - 2i.
    solveQuadratic(2.0, 5.0, r.real, r.imaginary);
    EXPECT_DOUBLE_EQ(r.real[0], -1.0);
    EXPECT_DOUBLE_EQ(r.imaginary[0], 2.0);
    EXPECT_DOUBLE_EQ(r.real[1], -1.0);
    EXPECT_DOUBLE_EQ(r.imaginary[1], -2.0);

    // Reusing r shows that the imaginary parts 2 and -2 of the first call are overwritten with
    // zeros.
    solveQuadratic(-3.0, 2.0, r.real, r.imaginary);
    EXPECT_DOUBLE_EQ(r.real[0], 2.0);
    EXPECT_DOUBLE_EQ(r.real[1], 1.0);
    EXPECT_EQ(r.imaginary[0], 0.0);
    EXPECT_EQ(r.imaginary[1], 0.0);
}

TEST(FindPolynomialRoots, GivesTheRootsInTheOrderOfEachMethod)
{
    const struct
    {
        const char* what;
        Polynomial p;
        std::vector<double> real;
    } cases[] = {
        {"Newton accepts -30 at once",
         Polynomial::multiply(Polynomial(1.0f, 30.0f), Polynomial(1.0f, 1100.0f, 100000.0f)),
         {-30.0, -100.0, -1000.0}},
        {"closed form, trigonometric order", Polynomial(1.0f, -6.0f, 11.0f, -6.0f), {1.0, 3.0, 2.0}},
        {"first order", Polynomial(2.0f, 8.0f), {-4.0}},
    };
    for (const auto& c : cases)
    {
        Roots r;
        EXPECT_TRUE(findPolynomialRoots(c.p, r.real, r.imaginary));
        for (size_t k = 0; k < c.real.size(); ++k)
        {
            // Entries are compared by index, so the order is part of the check. The tolerance is
            // relative for roots beyond 1, for example 1e-3 for -1000.
            EXPECT_NEAR(r.real[k], c.real[k], 1e-6 * std::max(1.0, std::fabs(c.real[k])))
                << c.what << ", root " << k;
            EXPECT_EQ(r.imaginary[k], 0.0) << c.what << ", root " << k;
        }
    }
}

TEST(FindPolynomialRoots, ClosedFormCubicGivesAConjugatePairAfterTheRealRoot)
{
    // (x - 1)(x^2 + 2x + 5) = x^3 + x^2 + 3x - 5: Newton from -30 does not settle.
    Roots r;
    findPolynomialRoots(Polynomial(1.0f, 1.0f, 3.0f, -5.0f), r.real, r.imaginary);
    EXPECT_NEAR(r.real[0], 1.0, 1e-6);
    EXPECT_EQ(r.imaginary[0], 0.0);
    EXPECT_NEAR(r.real[1], -1.0, 1e-5);
    EXPECT_NEAR(std::fabs(r.imaginary[1]), 2.0, 1e-5);
    EXPECT_EQ(r.imaginary[2], -r.imaginary[1]);
}

TEST(FindPolynomialRoots, QuarticWithRealRootsHasExactlyZeroImaginaryParts)
{
    Roots r;
    EXPECT_TRUE(findPolynomialRoots(Polynomial(1.0f, 10.0f, 35.0f, 50.0f, 24.0f), r.real, r.imaginary));
    std::vector<double> real(r.real, r.real + 4);
    std::sort(real.begin(), real.end());
    const double expected[] = {-4.0, -3.0, -2.0, -1.0};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(real[static_cast<size_t>(k)], expected[k], 1e-9);
        EXPECT_EQ(r.imaginary[k], 0.0);
    }
}

TEST(FindPolynomialRoots, HigherDegreesReproduceTheirCoefficients)
{
    const std::vector<std::vector<std::complex<double>>> rootSets = {
        {{-1.0, 2.0}, {-1.0, -2.0}, {-3.0, 0.0}, {-5.0, 1.0}, {-5.0, -1.0}},
        {{-100.0, 0.0}, {-200.0, 300.0}, {-200.0, -300.0}, {-1000.0, 0.0}, {-10.0, 0.0}, {-2.0, 0.0}},
        {{0.0, 0.0}, {-1.0, 0.0}, {-2.0, 1.0}, {-2.0, -1.0}, {-4.0, 0.0}, {-0.5, 3.0}, {-0.5, -3.0}},
    };
    for (const auto& roots : rootSets)
    {
        const std::vector<double> c = expand(roots);
        Polynomial p;
        // The fields are filled directly, lowest power first, which is the order expand returns.
        // The leading coefficient is 1, so there is nothing to trim.
        p.length = static_cast<int>(c.size());
        for (size_t i = 0; i < c.size(); ++i)
            p.coefficients[i] = static_cast<float>(c[i]);
        Roots r;
        ASSERT_TRUE(findPolynomialRoots(p, r.real, r.imaginary));
        for (int k = 0; k < p.degree(); ++k)
        {
            // Every found root is within float-coefficient precision of a true one,
            // and complex pairs sit in consecutive entries, positive part first.
            double nearest = 1e300;
            for (const auto& truth : roots)
                nearest =
                    std::min(nearest, std::abs(std::complex<double>(r.real[k], r.imaginary[k]) - truth));
            // The tolerance grows with the first root of the set: 0.101 for the set starting at
            // -100, 0.001 for the one starting at 0.
            EXPECT_LT(nearest, 1e-3 * (1.0 + std::abs(roots[0])))
                << "degree " << p.degree() << ", root " << k;
            if (r.imaginary[k] > 0.0)
            {
                EXPECT_EQ(r.real[k + 1], r.real[k]);
                EXPECT_EQ(r.imaginary[k + 1], -r.imaginary[k]);
            }
        }
    }
}

TEST(FindPolynomialRoots, ConstantPolynomialsWriteNothing)
{
    Roots r;
    r.real[0] = 42.0;
    EXPECT_TRUE(findPolynomialRoots(Polynomial(3.0f), r.real, r.imaginary));
    EXPECT_TRUE(findPolynomialRoots(Polynomial(), r.real, r.imaginary));
    EXPECT_EQ(r.real[0], 42.0);
}

TEST(RealMatrixEigenvalues, RefusesAnOrderAboveTheLeadingDimension)
{
    double matrix[4] = {1.0, 0.0, 0.0, 1.0};
    double real[3], imaginary[3], work[3];
    int integerWork[3];
    int error = 0;
    // Order 3 does not fit a leading dimension of 2. error starts at 0, so the 30 must come from
    // the call.
    realMatrixEigenvalues(2, 3, matrix, real, imaginary, integerWork, work, error);
    EXPECT_EQ(error, 30);
}

TEST(RealMatrixEigenvalues, ReadsIsolatedEigenvaluesOffTheDiagonal)
{
    // Upper triangular: balancing isolates every eigenvalue.
    double matrix[9] = {2.0, 0.0, 0.0, 5.0, -3.0, 0.0, 7.0, 1.0, 4.0};
    double real[3], imaginary[3], work[3];
    int integerWork[3];
    int error = -1;
    // The matrix is stored by columns, with its diagonal 2, -3, 4 at entries 0, 4 and 8. error
    // starts at -1 to show that success writes 0.
    realMatrixEigenvalues(3, 3, matrix, real, imaginary, integerWork, work, error);
    EXPECT_EQ(error, 0);
    std::vector<double> values(real, real + 3);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{-3.0, 2.0, 4.0}));
    for (double im : imaginary)
        EXPECT_EQ(im, 0.0);
}

TEST(FindPolynomialRoots, OverflowingCompanionEntriesFailInsteadOfHanging)
{
    // -c_i / c_4 overflows to infinity; balancing such a matrix never settles.
    Roots r;
    // Without the 42, entry 0 would already be zero and the clearing on failure would go unnoticed
    // there.
    r.real[0] = r.imaginary[0] = 42.0;
    EXPECT_FALSE(findPolynomialRoots(Polynomial(1e-38f, 1e30f, 1e30f, 1e30f, 1e30f), r.real, r.imaginary));
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(r.real[k], 0.0);
        EXPECT_EQ(r.imaginary[k], 0.0);
    }
}
