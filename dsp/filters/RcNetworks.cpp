/*
 * Turns component values into filter sections in three steps: a design function wires its
 * resistors and capacitors into an RcNetworkAnalysis, asks it for the s-domain numerator and
 * denominator, and hands both to a section design. The third- and fourth-order variants start from
 * the same core wiring and add their own load. All elements must be added before transferFunction
 * is called, since it solves only what it holds by then. A failed analysis returns false before
 * any section is touched.
 */
#include "dsp/filters/RcNetworks.h"

#include "dsp/filters/AnalogSectionDesigns.h"
#include "dsp/filters/RcNetworkAnalysis.h"
#include "dsp/maths/Polynomial.h"

namespace
{

// Node numbers of the networks.
enum Node
{
    // RcNetworkAnalysis fixes 0 as ground and 1 as the driven input, so these two values cannot
    // change; the others only have to be distinct and below kMaxNodes, which is 10.
    gnd = 0,
    vin = 1,
    s = 2,
    x = 3, // between R2 and C3
    h = 4,
    t = 5,
    m = 6,
    l = 7,
    o = 8,
    y = 9 // between R12 and C11
};

// Everything of the core network but its load.
RcNetworkAnalysis coreWithoutLoad(float r1, float r2, float c3, float r4, float r5, float c6, float r7,
                                  float c8, float r9) noexcept
{
    // Returned by value, so each caller adds its load to its own network. The three capacitors
    // limit the denominator to degree three; each one a caller adds can raise that by one.
    RcNetworkAnalysis n;
    n.addResistor(vin, s, r1);
    n.addResistor(s, x, r2);
    n.addCapacitor(x, h, c3);
    n.addResistor(s, t, r4);
    n.addCapacitor(t, m, c6);
    n.addCapacitor(t, l, c8);
    n.addResistor(gnd, l, r9);
    n.addResistor(l, m, r7);
    n.addResistor(m, h, r5);
    return n;
}

bool coreTransfer(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8, float r9,
                  float r10, Polynomial& num, Polynomial& den) noexcept
{
    RcNetworkAnalysis n = coreWithoutLoad(r1, r2, c3, r4, r5, c6, r7, c8, r9);
    n.addResistor(h, gnd, r10);
    return n.transferFunction(h, num, den);
}

float coefficientOrZero(const Polynomial& p, int i) noexcept
{
    // The analysis trims its polynomials to the highest nonzero coefficient, so a power past the
    // end counts as 0. With c8 = 0 in designRcNetwork2, for example, the denominator has no s^2
    // term and index 2 yields 0.
    return i < p.length ? p.coefficient(i) : 0.0f;
}

// N = s Q: the quadratic Q of a numerator whose constant term is zero (every
// path from the input to the output of these networks passes a capacitor).
Polynomial withoutZeroAtDc(const Polynomial& num) noexcept
{
    // The arguments run from the highest power down: 2s^3 + 5s^2 + 3s becomes 2s^2 + 5s + 3.
    return Polynomial(coefficientOrZero(num, 3), coefficientOrZero(num, 2), coefficientOrZero(num, 1));
}

void designPlainQuadratic(BiquadSection& section, const Polynomial& num, float d2, float d1,
                          float d0) noexcept
{
    section.designFromAnalog(coefficientOrZero(num, 2), coefficientOrZero(num, 1), num.coefficient(0), d2, d1,
                             d0);
}

bool designFourthOrder(RcNetworkAnalysis& network, int output, float gain, BiquadSection& first,
                       BiquadSection& second)
{
    Polynomial num, den;
    if (!network.transferFunction(output, num, den))
        return false;
    // Scaling the numerator alone changes the level and leaves the poles where they are.
    for (int i = 0; i < num.length; ++i)
        num.coefficients[i] *= gain;
    Polynomial one(1.0f), alsoOne(1.0f);
    return designCorrectedBiquadPairFromPolynomials(first, second, num, one, den, alsoOne);
}

} // namespace

bool designRcNetwork2(float r1, float r2, float c3, float r4, float r5, float, float r7, float c8, float r9,
                      float r10, BiquadSection& section) noexcept
{
    RcNetworkAnalysis n;
    n.addResistor(vin, s, r1);
    n.addResistor(s, x, r2);
    n.addCapacitor(x, h, c3);
    // R4 runs straight to m because T and M are one node here. Number t stays unused, which is
    // harmless: the analysis gives matrix rows only to nodes that carry an element.
    n.addResistor(s, m, r4);
    n.addCapacitor(m, l, c8);
    n.addResistor(gnd, l, r9);
    n.addResistor(l, m, r7);
    n.addResistor(m, h, r5);
    n.addResistor(h, gnd, r10);
    Polynomial num, den;
    if (!n.transferFunction(h, num, den))
        return false;
    designPlainQuadratic(section, num, coefficientOrZero(den, 2), coefficientOrZero(den, 1),
                         den.coefficient(0));
    return true;
}

bool designRcNetwork3(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                      float r9, float r10, BiquadSection& biquad, FirstOrderSection& firstOrder)
{
    Polynomial num, den;
    if (!coreTransfer(r1, r2, c3, r4, r5, c6, r7, c8, r9, r10, num, den))
        return false;
    // The numerator is passed as Q and s, whose product is the one the analysis returned.
    return designBiquadAndFirstOrderFromPolynomials(biquad, firstOrder, withoutZeroAtDc(num),
                                                    Polynomial(1.0f, 0.0f), den, Polynomial(1.0f), false);
}

bool designRcNetwork3Bisected(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                              float r9, float r10, BiquadSection& biquad, FirstOrderSection& firstOrder,
                              float searchLimit) noexcept
{
    Polynomial num, den;
    // Only a true cubic is accepted. With c6 = 0 just two capacitors count, den.length is at most
    // 3, and the design fails here.
    if (!coreTransfer(r1, r2, c3, r4, r5, c6, r7, c8, r9, r10, num, den) || den.length != 4)
        return false;
    CubicPolynomial cubic{den.coefficient(0), den.coefficient(1), den.coefficient(2), den.coefficient(3)};
    const float pole = cubic.findRootByBisection(-searchLimit, 0.0f);
    // A pole at 0 is refused too, as the first-order section would shrink to s / s.
    if (pole == CubicPolynomial::kNoRoot || pole == 0.0f)
        return false;
    // Divides (s - pole) out of the cubic in place; c2, c1 and c0 describe the remaining quadratic
    // only after this call.
    cubic.deflate(pole);
    // The zero at DC goes to this section and Q to the biquad, so together they make up num / den.
    // A pole of -200 gives s / (s + 200).
    firstOrder.designFromAnalog(1.0f, 0.0f, 1.0f, -pole);
    designPlainQuadratic(biquad, withoutZeroAtDc(num), cubic.c2, cubic.c1, cubic.c0);
    return true;
}

bool designRcNetwork4Shunted(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                             float r9, float c10, float r11, BiquadSection& first, BiquadSection& second)
{
    RcNetworkAnalysis n = coreWithoutLoad(r1, r2, c3, r4, r5, c6, r7, c8, r9);
    n.addCapacitor(l, gnd, c10);
    n.addResistor(h, gnd, r11);
    return designFourthOrder(n, h, 1.0f, first, second);
}

bool designRcNetwork4Loaded(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                            float r9, float r10, float c11, float r12, float r13, BiquadSection& first,
                            BiquadSection& second)
{
    RcNetworkAnalysis n = coreWithoutLoad(r1, r2, c3, r4, r5, c6, r7, c8, r9);
    n.addResistor(h, o, r10);
    n.addResistor(o, gnd, r13);
    // With y in use this network takes all ten node numbers, the most the analysis accepts; a
    // further node would make it fail.
    n.addResistor(o, y, r12);
    n.addCapacitor(y, gnd, c11);
    return designFourthOrder(n, o, 1.0f, first, second);
}

bool designRcNetwork4Bridged(float r1, float r2, float c3, float r4, float r5, float c6, float r7, float c8,
                             float r9, float r10, float r11, float c12, float r13, BiquadSection& first,
                             BiquadSection& second)
{
    RcNetworkAnalysis n = coreWithoutLoad(r1, r2, c3, r4, r5, c6, r7, c8, r9);
    n.addResistor(h, o, r10);
    n.addCapacitor(h, o, c12);
    n.addResistor(o, gnd, r11);
    n.addResistor(o, gnd, r13);
    // The analysis already sees R11 and R13 in parallel; this value serves only the gain. With
    // R10, R11 and R13 all 10k, it is 5k and the gain is 20k / 5k = 4.
    const float parallel = r11 * r13 / (r11 + r13);
    return designFourthOrder(n, o, (r10 + r11) / parallel, first, second);
}
