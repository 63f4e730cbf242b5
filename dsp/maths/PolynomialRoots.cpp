/*
 * Computes the real and imaginary parts of all roots of a polynomial of degree up to 7. Degrees 1
 * to 3 are divided by the leading coefficient and solved directly; higher degrees become a
 * companion matrix whose eigenvalues are the roots. That matrix is overwritten in place by three
 * steps that must run in order: balancing, reduction to Hessenberg form, then QR iteration. The
 * range low..igh found by balancing tells the later steps which rows still need work. Failure is
 * reported through an error code, not an exception.
 */
#include "dsp/maths/PolynomialRoots.h"

#include <algorithm>
#include <cmath>

namespace
{

// Column-major matrix access with the 1-based indices of the published procedures.
class MatrixView
{
public:
    MatrixView(double* data, int leadingDimension) noexcept : data_(data), nm_(leadingDimension) {}
    // With a leading dimension of 8, (2, 1) is element 1 and (1, 2) is element 8. The view owns
    // nothing and hands out writable references even when const.
    double& operator()(int row, int column) const noexcept { return data_[(column - 1) * nm_ + (row - 1)]; }

private:
    double* data_;
    int nm_;
};

// A sign of zero, negative zero included, counts as positive, so a zero p in the QR step still
// gets a usable non-negative s.
double withSignOf(double magnitude, double sign) noexcept
{
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Permutes rows and columns to isolate eigenvalues, then scales rows and
// columns of the active block low..igh by powers of 16 until their norms are
// close (BALANC).
void balance(const MatrixView& a, int n, int& low, int& igh, double* scale) noexcept
{
    constexpr double radix = 16.0;
    constexpr double radixSquared = radix * radix;
    int k = 1;
    int l = n;

    // Swapping both the rows and the columns j and m keeps the eigenvalues. k and l are captured
    // by reference, so each call uses the current bounds of the active block. The position is
    // recorded even when nothing moves.
    auto exchange = [&](int j, int m)
    {
        scale[m - 1] = j;
        if (j == m)
            return;
        for (int i = 1; i <= l; ++i)
            std::swap(a(i, j), a(i, m));
        for (int i = k; i <= n; ++i)
            std::swap(a(j, i), a(m, i));
    };

    // Rows that are zero off the diagonal go to the bottom.
    for (bool found = true; found;)
    {
        found = false;
        for (int j = l; j >= 1; --j)
        {
            bool isolated = true;
            for (int i = 1; i <= l && isolated; ++i)
                isolated = i == j || a(j, i) == 0.0;
            if (!isolated)
                continue;
            exchange(j, l);
            if (l == 1)
            {
                low = k;
                igh = l;
                return;
            }
            // The isolated diagonal entry at l is now an eigenvalue. The search restarts because a
            // smaller block can expose rows that were not isolated before.
            --l;
            found = true;
            break;
        }
    }

    // Columns that are zero off the diagonal go to the left.
    for (bool found = true; found;)
    {
        found = false;
        for (int j = k; j <= l; ++j)
        {
            bool isolated = true;
            for (int i = k; i <= l && isolated; ++i)
                isolated = i == j || a(i, j) == 0.0;
            if (!isolated)
                continue;
            exchange(j, k);
            ++k;
            found = true;
            break;
        }
    }

    // Inside the block scale holds factors; outside it keeps the exchange positions stored above.
    for (int i = k; i <= l; ++i)
        scale[i - 1] = 1.0;

    for (bool notConverged = true; notConverged;)
    {
        notConverged = false;
        for (int i = k; i <= l; ++i)
        {
            double c = 0.0;
            double r = 0.0;
            for (int j = k; j <= l; ++j)
            {
                if (j == i)
                    continue;
                c += std::fabs(a(j, i));
                r += std::fabs(a(i, j));
            }
            // A zero norm would keep one of the scaling loops below running forever, as
            // multiplying or dividing zero never reaches its limit.
            if (c == 0.0 || r == 0.0)
                continue;
            // f ends as the power of 16 that brings the column norm c near the row norm r. For c =
            // 1 and r = 4096 one step gives f = 16. c is multiplied by f squared, so that (c + r)
            // / f is the sum of both norms after scaling, here 272.
            double g = r / radix;
            double f = 1.0;
            const double s = c + r;
            while (c < g)
            {
                f *= radix;
                c *= radixSquared;
            }
            g = r * radix;
            while (c >= g)
            {
                f /= radix;
                c /= radixSquared;
            }
            // Scaling only when the sum drops by more than 5 percent lets the passes come to an
            // end.
            if ((c + r) / f >= 0.95 * s)
                continue;
            g = 1.0 / f;
            scale[i - 1] *= f;
            notConverged = true;
            // The row is divided by f and the column multiplied by it, which leaves the diagonal
            // entry and the eigenvalues unchanged. Powers of 16 change only the exponent, so this
            // adds no rounding error in the normal range.
            for (int j = k; j <= n; ++j)
                a(i, j) *= g;
            for (int j = 1; j <= l; ++j)
                a(j, i) *= f;
        }
    }
    low = k;
    igh = l;
}

// Reduces rows and columns low..igh to upper Hessenberg form by stabilised
// elementary similarity transformations (ELMHES).
void reduceToHessenberg(const MatrixView& a, int n, int low, int igh, int* interchanges) noexcept
{
    for (int m = low + 1; m <= igh - 1; ++m)
    {
        const int mm1 = m - 1;
        // Picks the largest entry on or below the subdiagonal as pivot, which keeps every
        // multiplier y at a magnitude of at most 1.
        double x = 0.0;
        int i = m;
        for (int j = m; j <= igh; ++j)
        {
            if (std::fabs(a(j, mm1)) > std::fabs(x))
            {
                x = a(j, mm1);
                i = j;
            }
        }
        interchanges[m - 1] = i;
        if (i != m)
        {
            for (int j = mm1; j <= n; ++j)
                std::swap(a(i, j), a(m, j));
            for (int j = 1; j <= igh; ++j)
                std::swap(a(j, i), a(j, m));
        }
        // The column is already zero below the diagonal, so there is nothing to eliminate and no
        // pivot to divide by.
        if (x == 0.0)
            continue;
        for (int r = m + 1; r <= igh; ++r)
        {
            double y = a(r, mm1);
            if (y == 0.0)
                continue;
            y /= x;
            // The multiplier is kept where the eliminated entry was. These cells are not part of
            // the Hessenberg matrix, and the QR iteration clears those in its working range before
            // using them.
            a(r, mm1) = y;
            for (int j = m; j <= n; ++j)
                a(r, j) -= y * a(m, j);
            // The matching column operation undoes the row operation from the right; without it
            // the eigenvalues would change.
            for (int j = 1; j <= igh; ++j)
                a(j, m) += y * a(j, r);
        }
    }
}

// Eigenvalues of an upper Hessenberg matrix by the double-shift QR iteration
// (HQR). Returns 0, or the 1-based index of the eigenvalue that failed.
int hessenbergEigenvalues(const MatrixView& h, int n, int low, int igh, double* wr, double* wi) noexcept
{
    // The norm covers only the upper triangle and the subdiagonal, because the cells below may
    // hold multipliers. The same pass stores the eigenvalues that balancing isolated.
    double norm = 0.0;
    for (int i = 1, k = 1; i <= n; ++i)
    {
        for (int j = k; j <= n; ++j)
            norm += std::fabs(h(i, j));
        k = i;
        if (i >= low && i <= igh)
            continue;
        wr[i - 1] = h(i, i);
        wi[i - 1] = 0.0;
    }

    int en = igh;
    double t = 0.0;
    // The iteration budget is shared by all eigenvalues, while its counts the steps since the last
    // one was found.
    int itn = 30 * n;
    while (en >= low)
    {
        int its = 0;
        const int na = en - 1;
        const int enm2 = na - 1;
        for (;;)
        {
            // Looks upwards for a subdiagonal entry too small to change the sum of its diagonal
            // neighbours in double precision. The matrix splits there, and rows l..en can be
            // treated alone. Without such an entry l ends at low.
            int l = en;
            for (; l > low; --l)
            {
                double s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
                if (s == 0.0)
                    s = norm;
                if (s + std::fabs(h(l, l - 1)) == s)
                    break;
            }

            double x = h(en, en);
            if (l == en)
            {
                // A block of one row is an eigenvalue. t adds back the shifts that were subtracted
                // from the diagonal.
                wr[en - 1] = x + t;
                wi[en - 1] = 0.0;
                en = na;
                break;
            }
            double y = h(na, na);
            double w = h(en, na) * h(na, en);
            if (l == na)
            {
                const double p = (y - x) / 2.0;
                const double q = p * p + w;
                double zz = std::sqrt(std::fabs(q));
                x += t;
                if (q >= 0.0)
                {
                    // Adding p and the root with equal signs avoids cancellation; the second
                    // eigenvalue follows from the product of the two offsets, which is -w. The
                    // block 4, 1 / 2, 3 gives p = 0.5, q = 2.25, zz = 2 and the eigenvalues 5 and
                    // 2.
                    zz = p + withSignOf(zz, p);
                    wr[na - 1] = x + zz;
                    wr[en - 1] = zz != 0.0 ? x - w / zz : wr[na - 1];
                    wi[na - 1] = 0.0;
                    wi[en - 1] = 0.0;
                }
                else
                {
                    wr[na - 1] = x + p;
                    wr[en - 1] = x + p;
                    wi[na - 1] = zz;
                    wi[en - 1] = -zz;
                }
                en = enm2;
                break;
            }
            // Entries above en are already final at this point; en is at least 1, so the result
            // cannot be mistaken for success.
            if (itn == 0)
                return en;
            if (its == 10 || its == 20)
            {
                // After 10 and 20 steps without success the usual shift is replaced to break a
                // stalled cycle. The diagonal is moved by x, and t remembers the total.
                t += x;
                for (int i = low; i <= en; ++i)
                    h(i, i) -= x;
                const double s = std::fabs(h(en, na)) + std::fabs(h(na, enm2));
                x = 0.75 * s;
                y = x;
                w = -0.4375 * s * s;
            }
            ++its;
            --itn;

            // Two consecutive small subdiagonal elements.
            int m = enm2;
            // p, q and r become the scaled first column of the doubly shifted matrix and are
            // carried out of the loop into the first reflection. A block reaching this point has
            // at least three rows, so m starts at or above l and the rows m + 1 and m + 2 exist.
            double p = 0.0, q = 0.0, r = 0.0;
            for (;; --m)
            {
                const double zz = h(m, m);
                r = x - zz;
                double s = y - zz;
                p = (r * s - w) / h(m + 1, m) + h(m, m + 1);
                q = h(m + 1, m + 1) - zz - r - s;
                r = h(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l)
                    break;
                const double tst1 =
                    std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(zz) + std::fabs(h(m + 1, m + 1)));
                if (tst1 + std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r)) == tst1)
                    break;
            }
            // The reflections below read these cells as part of the bulge, so old multipliers and
            // leftovers must be gone first.
            for (int i = m + 2; i <= en; ++i)
            {
                h(i, i - 2) = 0.0;
                if (i != m + 2)
                    h(i, i - 3) = 0.0;
            }

            // Double QR step on rows l..en and columns m..en.
            for (int k = m; k <= na; ++k)
            {
                // The last reflection spans two rows instead of three, since row k + 2 would lie
                // beyond en.
                const bool notLast = k != na;
                if (k != m)
                {
                    p = h(k, k - 1);
                    q = h(k + 1, k - 1);
                    r = notLast ? h(k + 2, k - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x == 0.0)
                        continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                // s takes the sign of p so that p + s cannot cancel. Dividing p, q and r by x
                // beforehand keeps their squares from overflowing.
                const double s = withSignOf(std::sqrt(p * p + q * q + r * r), p);
                if (k != m)
                    h(k, k - 1) = -s * x;
                else if (l != m)
                    h(k, k - 1) = -h(k, k - 1);
                p += s;
                x = p / s;
                y = q / s;
                const double zz = r / s;
                q /= p;
                r /= p;
                // Column updates reach at most row k + 3, the lowest row the bulge can fill.
                // Nothing outside l..en is updated, which is enough when only eigenvalues are
                // wanted.
                const int last = std::min(en, k + 3);
                if (!notLast)
                {
                    for (int j = k; j <= en; ++j)
                    {
                        const double v = h(k, j) + q * h(k + 1, j);
                        h(k, j) -= v * x;
                        h(k + 1, j) -= v * y;
                    }
                    for (int i = l; i <= last; ++i)
                    {
                        const double v = x * h(i, k) + y * h(i, k + 1);
                        h(i, k) -= v;
                        h(i, k + 1) -= v * q;
                    }
                }
                else
                {
                    for (int j = k; j <= en; ++j)
                    {
                        const double v = h(k, j) + q * h(k + 1, j) + r * h(k + 2, j);
                        h(k, j) -= v * x;
                        h(k + 1, j) -= v * y;
                        h(k + 2, j) -= v * zz;
                    }
                    for (int i = l; i <= last; ++i)
                    {
                        const double v = x * h(i, k) + y * h(i, k + 1) + zz * h(i, k + 2);
                        h(i, k) -= v;
                        h(i, k + 1) -= v * q;
                        h(i, k + 2) -= v * r;
                    }
                }
            }
        }
    }
    return 0;
}

} // namespace

// Overwrites the matrix. errorCode is 0 on success, 10 * n when n exceeds the leading dimension, n
// for a non-finite entry, or else the index at which the iteration gave up. The first two leave
// real and imaginary untouched. Both work arrays need n entries.
void realMatrixEigenvalues(int nm, int n, double* matrix, double* real, double* imaginary, int* integerWork,
                           double* doubleWork, int& errorCode) noexcept
{
    if (n > nm)
    {
        errorCode = 10 * n;
        return;
    }
    const MatrixView a(matrix, nm);
    // Balancing never terminates on infinite entries.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            if (!std::isfinite(a(i, j)))
            {
                errorCode = n;
                return;
            }
    int low = 1;
    int igh = n;
    balance(a, n, low, igh, doubleWork);
    // A companion matrix starts in Hessenberg form, but the exchanges made by balancing can
    // destroy it, for instance when the constant term is zero.
    reduceToHessenberg(a, n, low, igh, integerWork);
    errorCode = hessenbergEigenvalues(a, n, low, igh, real, imaginary);
}

// Solves s^2 + b s + c. Real roots come with the larger first, so b = -5, c = 6 gives 3 and 2; a
// complex pair comes with the positive imaginary part first.
void solveQuadratic(double b, double c, double* real, double* imaginary) noexcept
{
    const double d = b * b - 4.0 * c;
    if (d < 0.0)
    {
        real[0] = real[1] = -b * 0.5;
        imaginary[0] = std::sqrt(-d) / 2.0;
        imaginary[1] = -std::sqrt(-d) / 2.0;
    }
    else
    {
        real[0] = (std::sqrt(d) - b) / 2.0;
        real[1] = (-b - std::sqrt(d)) / 2.0;
        imaginary[0] = imaginary[1] = 0.0;
    }
}

void solveCubicClosedForm(double a, double b, double c, double* real, double* imaginary) noexcept
{
    const double q = (a * a - 3.0 * b) / 9.0;
    const double r = ((a + a) * a * a - a * 9.0 * b + c * 27.0) / 54.0;
    const double discriminant = r * r - q * q * q;
    if (discriminant < 0.0)
    {
        // A negative discriminant means r^2 < q^3, so q is positive and the argument of acos lies
        // within -1..1. The three real roots use angles 120 degrees apart and are not sorted: a =
        // -6, b = 11, c = -6 gives 1, 3, 2.
        const double sq = std::sqrt(q);
        const double theta = std::acos(r / (sq * sq * sq));
        const double g = -2.0 * sq;
        real[0] = g * std::cos(theta / 3.0) - a / 3.0;
        real[1] = g * std::cos((theta + 6.2831853) / 3.0) - a / 3.0;
        real[2] = g * std::cos((theta - 6.2831853) / 3.0) - a / 3.0;
        imaginary[0] = imaginary[1] = imaginary[2] = 0.0;
        return;
    }
    // Adding magnitudes first and setting the sign afterwards avoids cancellation. For s^3 - 8, r
    // = -4 and the discriminant is 16, so bigA = 2 and bigB = 0: the roots are 2 and -1 with
    // imaginary parts of about 1.732 and -1.732.
    double bigA = std::pow(std::sqrt(discriminant) + std::fabs(r), 1.0 / 3.0);
    if (r > 0.0)
        bigA = -bigA;
    // bigA is close to zero only when q and r are too, which is a triple root at -a / 3; the
    // division is skipped there.
    const double bigB = std::fabs(bigA) > 1e-9 ? q / bigA : 0.0;
    real[0] = bigA + bigB - a / 3.0;
    imaginary[0] = 0.0;
    real[1] = real[2] = -0.5 * (bigA + bigB) - a / 3.0;
    imaginary[1] = 0.8660254 * (bigA - bigB);
    imaginary[2] = -imaginary[1];
}

// Solves s^3 + a s^2 + b s + c by Newton steps from a fixed start, with the closed form as
// fallback when ten evaluations are not enough. f is shared between the value p and its
// derivative.
void solveCubic(double a, double b, double c, double* real, double* imaginary) noexcept
{
    double x = -30.0;
    for (int evaluation = 1; evaluation <= 10; ++evaluation)
    {
        const double f = (x + a) * x + b;
        const double p = f * x + c;
        const double slope = (x + a + x) * x + f;
        const double next = x - p / slope;
        // The test looks at the value at x, but the root stored is next, one step further on.
        if (std::fabs(p) <= 0.01)
        {
            real[0] = next;
            imaginary[0] = 0.0;
            // Dividing out the root leaves a quadratic: root 1 with a = -6, b = 11 gives s^2 - 5s
            // + 6. Its roots fill entries 1 and 2.
            solveQuadratic(next + a, (next + a) * next + b, real + 1, imaginary + 1);
            return;
        }
        x = next;
    }
    solveCubicClosedForm(a, b, c, real, imaginary);
}

// real and imaginary need one entry per degree. A constant has no roots, so it succeeds without
// writing anything. The leading coefficient must be non-zero, which trim ensures. Only degrees 4
// and above can return false.
bool findPolynomialRoots(const Polynomial& polynomial, double* real, double* imaginary) noexcept
{
    const int n = polynomial.length - 1;
    if (n < 1)
        return true;
    const double q = 1.0 / static_cast<double>(polynomial.leading());
    const auto c = [&](int i) { return static_cast<double>(polynomial.coefficient(i)); };
    switch (n)
    {
    case 1:
        real[0] = -c(0) * q;
        imaginary[0] = 0.0;
        return true;
    case 2:
        solveQuadratic(c(1) * q, c(0) * q, real, imaginary);
        return true;
    case 3:
        solveCubic(c(2) * q, c(1) * q, c(0) * q, real, imaginary);
        return true;
    default:
        break;
    }

    constexpr int nm = Polynomial::kCapacity;
    double companion[nm * nm] = {};
    // Ones go below the diagonal and the negated, normalised coefficients into the last column,
    // constant term in the first row.
    for (int i = 0; i < n - 1; ++i)
        companion[i * nm + (i + 1)] = 1.0;
    const float lead = polynomial.leading();
    for (int i = 0; i < n; ++i)
        companion[(n - 1) * nm + i] = static_cast<double>(-polynomial.coefficient(i) / lead);

    // If the iteration gives up, the roots it did not reach read as zero.
    std::fill(real, real + n, 0.0);
    std::fill(imaginary, imaginary + n, 0.0);
    int integerWork[nm];
    double doubleWork[nm];
    int errorCode = 0;
    realMatrixEigenvalues(nm, n, companion, real, imaginary, integerWork, doubleWork, errorCode);
    return errorCode == 0;
}
