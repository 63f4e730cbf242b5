/*
 * Holds the digital designs for several RC network variants against a circuit solver that shares
 * no code with them. Each variant is entered twice, as component values for the design function
 * and as a netlist in Circuit, and the two magnitudes are compared at a few audio frequencies.
 * Further tests compare the bisecting third-order design with the plain one and check that a
 * failed bisection leaves the sections alone. The sections must carry their sample rate before a
 * design call, because the rate is not an argument.
 */
#include "dsp/filters/RcNetworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{

constexpr float kRate = 48000.0f;
using Complex = std::complex<double>;

// An independent reference: the complex nodal equations at one frequency,
// solved by Gaussian elimination (node 0 ground, node 1 driven with 1 V).
struct Circuit
{
    struct Element
    {
        int a, b;
        bool capacitor;
        double value;
    };
    std::vector<Element> elements;
    // One more than the highest node number used so far, counting ground and the input.
    int nodes = 0;

    void r(int a, int b, double ohms) { add(a, b, false, ohms); }
    void c(int a, int b, double farads) { add(a, b, true, farads); }
    void add(int a, int b, bool cap, double v)
    {
        elements.push_back({a, b, cap, v});
        nodes = std::max(nodes, std::max(a, b) + 1);
    }

    // Returns the complex voltage at a node for the angular frequency w in rad/s. Ground and the
    // input have known voltages and get no equation, so output must be 2 or higher, and node k
    // lives at index k - 2. Column n holds the right-hand side.
    Complex voltage(int output, double w) const
    {
        const int n = nodes - 2;
        std::vector<std::vector<Complex>> y(static_cast<size_t>(n),
                                            std::vector<Complex>(static_cast<size_t>(n + 1)));
        for (const Element& e : elements)
        {
            // The admittance is jwC for a capacitor and 1/R for a resistor, so a resistance of
            // zero is not allowed here.
            const Complex g = e.capacitor ? Complex(0.0, w * e.value) : Complex(1.0 / e.value);
            // Each element is entered once from either end, which keeps the matrix symmetric.
            const int ends[2][2] = {{e.a, e.b}, {e.b, e.a}};
            for (const auto& end : ends)
            {
                if (end[0] < 2)
                    continue;
                auto& row = y[static_cast<size_t>(end[0] - 2)];
                row[static_cast<size_t>(end[0] - 2)] += g;
                // A neighbour with unknown voltage is subtracted in its column. The input is known
                // to be 1 V, so its term moves to the right-hand side as +g, and ground at 0 V
                // adds nothing.
                if (end[1] >= 2)
                    row[static_cast<size_t>(end[1] - 2)] -= g;
                else if (end[1] == 1)
                    row[static_cast<size_t>(n)] += g;
            }
        }
        // An unused number leaves a row of zeros, which would make the elimination divide by zero.
        // A 1 on the diagonal turns it into v = 0. The second-order circuit below needs this, as
        // it skips T.
        for (int i = 0; i < n; ++i)
            if (y[size_t(i)][size_t(i)] == Complex(0.0))
                y[size_t(i)][size_t(i)] = 1.0; // a node number the circuit does not use
        // Forward elimination without row swaps, so each pivot has to be nonzero. The inner loop
        // runs up to and including n to carry the right-hand side along.
        for (int col = 0; col < n; ++col)
            for (int row = col + 1; row < n; ++row)
            {
                const Complex f = y[size_t(row)][size_t(col)] / y[size_t(col)][size_t(col)];
                for (int k = col; k <= n; ++k)
                    y[size_t(row)][size_t(k)] -= f * y[size_t(col)][size_t(k)];
            }
        std::vector<Complex> v(static_cast<size_t>(n));
        // Back substitution from the last row up, since each row needs the voltages already solved
        // below it.
        for (int row = n - 1; row >= 0; --row)
        {
            Complex sum = y[size_t(row)][size_t(n)];
            for (int k = row + 1; k < n; ++k)
                sum -= y[size_t(row)][size_t(k)] * v[size_t(k)];
            v[size_t(row)] = sum / y[size_t(row)][size_t(row)];
        }
        return v[static_cast<size_t>(output - 2)];
    }
};

// Node numbers: ground, Vin, S, the R2-C3 junction, H, T, M, L, O, the R12-C11 junction.
enum
{
    GND,
    VIN,
    S,
    X,
    H,
    T,
    M,
    L,
    O,
    Y
};

constexpr float R1 = 1000.0f, R2 = 2200.0f, C3 = 47e-9f, R4 = 10000.0f, R5 = 3300.0f, C6 = 22e-9f,
                R7 = 4700.0f, C8 = 100e-9f, R9 = 1500.0f, R10 = 68000.0f;

// R10 is left out because the variants load node H differently, and each test block adds its own
// load.
Circuit coreWithoutLoad()
{
    Circuit c;
    c.r(VIN, S, R1);
    c.r(S, X, R2);
    c.c(X, H, C3);
    c.r(S, T, R4);
    c.c(T, M, C6);
    c.c(T, L, C8);
    c.r(GND, L, R9);
    c.r(L, M, R7);
    c.r(M, H, R5);
    return c;
}

BiquadSection biquadAtRate()
{
    BiquadSection b;
    b.sampleRate = kRate;
    return b;
}

FirstOrderSection firstOrderAtRate()
{
    FirstOrderSection f;
    f.sampleRate = kRate;
    return f;
}

// At frequencies well below the sample rate the bilinear warping is small.
// The corrected designs trade some accuracy there for the response towards
// the Nyquist frequency, and a section whose zero gain lies beyond the
// tables' +-24 dB is extrapolated, so they get a wider tolerance.
constexpr double kPlainTolerance = 0.03;
constexpr double kCorrectedTolerance = 0.15;

// Compares magnitudes as a ratio, so the tolerance is relative. The designed response takes Hz and
// the analog one rad/s, hence the factor 2 pi.
void expectFollows(const std::function<double(double)>& designed,
                   const std::function<Complex(double)>& analog, double tolerance, const char* what)
{
    for (double f : {50.0, 200.0, 1000.0, 3000.0})
    {
        const double expected = std::abs(analog(2.0 * M_PI * f));
        EXPECT_NEAR(designed(f) / expected, 1.0, tolerance) << what << " at " << f << " Hz";
    }
    // Uses 0.01 Hz in place of zero and demands 60 dB below the level at 1 kHz. This holds only
    // for networks that block DC.
    EXPECT_LT(designed(0.01), 1e-3 * designed(1000.0)) << what << " at DC";
}

} // namespace

TEST(RcNetworks, EveryVariantFollowsItsNetwork)
{
    {
        Circuit c;
        c.r(VIN, S, R1);
        c.r(S, X, R2);
        c.c(X, H, C3);
        c.r(S, M, R4);
        c.c(M, L, C8);
        c.r(GND, L, R9);
        c.r(L, M, R7);
        c.r(M, H, R5);
        c.r(H, GND, R10);
        BiquadSection b = biquadAtRate();
        // The 123.0f sits where the other designs take C6. The reference circuit has no element
        // for it, and R4 runs straight to M.
        ASSERT_TRUE(designRcNetwork2(R1, R2, C3, R4, R5, 123.0f, R7, C8, R9, R10, b));
        // Checked with its own loop rather than expectFollows, because this network has a
        // resistive path from input to output and so passes DC.
        for (double f : {50.0, 1000.0, 3000.0})
            EXPECT_NEAR(b.magnitudeAt(float(f)) / std::abs(c.voltage(H, 2.0 * M_PI * f)), 1.0,
                        kPlainTolerance)
                << f;
    }
    {
        Circuit c = coreWithoutLoad();
        c.r(H, GND, R10);
        BiquadSection b = biquadAtRate();
        FirstOrderSection f1 = firstOrderAtRate();
        ASSERT_TRUE(designRcNetwork3(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, b, f1));
        // The third-order response is split over a biquad and a first-order section, so the
        // magnitudes of the two are multiplied.
        expectFollows([&](double f) { return double(b.magnitudeAt(float(f))) * f1.magnitudeAt(float(f)); },
                      [&](double w) { return c.voltage(H, w); }, kPlainTolerance, "third order");
    }
    {
        const float c10 = 330e-9f, r11 = 47000.0f;
        Circuit c = coreWithoutLoad();
        // C10 lies across R9 and is the fourth capacitor, which raises the order to four and calls
        // for two biquads.
        c.c(L, GND, c10);
        c.r(H, GND, r11);
        BiquadSection a = biquadAtRate(), b = biquadAtRate();
        ASSERT_TRUE(designRcNetwork4Shunted(R1, R2, C3, R4, R5, C6, R7, C8, R9, c10, r11, a, b));
        expectFollows([&](double f) { return double(a.magnitudeAt(float(f))) * b.magnitudeAt(float(f)); },
                      [&](double w) { return c.voltage(H, w); }, kCorrectedTolerance, "shunted");
    }
    {
        const float c11 = 10e-9f, r12 = 1000.0f, r13 = 100000.0f;
        Circuit c = coreWithoutLoad();
        c.r(H, O, R10);
        c.r(O, GND, r13);
        c.r(O, Y, r12);
        c.c(Y, GND, c11);
        BiquadSection a = biquadAtRate(), b = biquadAtRate();
        ASSERT_TRUE(designRcNetwork4Loaded(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, c11, r12, r13, a, b));
        // The output is node O, behind R10, and not H as in the variants above.
        expectFollows([&](double f) { return double(a.magnitudeAt(float(f))) * b.magnitudeAt(float(f)); },
                      [&](double w) { return c.voltage(O, w); }, kCorrectedTolerance, "loaded");
    }
    {
        const float r11 = 22000.0f, c12 = 1e-9f, r13 = 33000.0f;
        Circuit c = coreWithoutLoad();
        c.r(H, O, R10);
        c.c(H, O, c12);
        c.r(O, GND, r11);
        c.r(O, GND, r13);
        // The bridged design is expected to be this much louder than the voltage at O. R11 and R13
        // in parallel are 22000 * 33000 / 55000 = 13200 ohms, so the factor is 90000 / 13200,
        // about 6.82.
        const double gain = (double(R10) + r11) / (double(r11) * r13 / (double(r11) + r13));
        BiquadSection a = biquadAtRate(), b = biquadAtRate();
        ASSERT_TRUE(designRcNetwork4Bridged(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, r11, c12, r13, a, b));
        expectFollows([&](double f) { return double(a.magnitudeAt(float(f))) * b.magnitudeAt(float(f)); },
                      [&](double w) { return gain * c.voltage(O, w); }, kCorrectedTolerance, "bridged");
    }
}

TEST(RcNetworks, BisectedAndRootFinderSplitsDescribeTheSameFunction)
{
    BiquadSection plain = biquadAtRate(), bisected = biquadAtRate();
    FirstOrderSection plainFirst = firstOrderAtRate(), bisectedFirst = firstOrderAtRate();
    ASSERT_TRUE(designRcNetwork3(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, plain, plainFirst));
    ASSERT_TRUE(
        designRcNetwork3Bisected(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, bisected, bisectedFirst, 1e6f));
    for (double f : {30.0, 300.0, 3000.0})
    {
        // The products are compared and not the single sections, because the two methods may
        // distribute the poles and the gain differently.
        const double a = double(plain.magnitudeAt(float(f))) * plainFirst.magnitudeAt(float(f));
        const double b = double(bisected.magnitudeAt(float(f))) * bisectedFirst.magnitudeAt(float(f));
        EXPECT_NEAR(b / a, 1.0, 0.01) << f;
    }
}

TEST(RcNetworks, ABisectionWithoutASignChangeReportsFailureAndDesignsNothing)
{
    BiquadSection biquad = biquadAtRate();
    FirstOrderSection firstOrder = firstOrderAtRate();
    // Marker values, different from each other, that show whether a failed design wrote to either
    // section.
    biquad.b0 = 0.5f;
    firstOrder.b0 = 0.25f;
    // Every pole of this network lies far below -1 rad/s.
    EXPECT_FALSE(designRcNetwork3Bisected(R1, R2, C3, R4, R5, C6, R7, C8, R9, R10, biquad, firstOrder, 1.0f));
    EXPECT_EQ(biquad.b0, 0.5f);
    EXPECT_EQ(firstOrder.b0, 0.25f);
}
