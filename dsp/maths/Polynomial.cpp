/*
 * Does small-polynomial arithmetic in place on fixed arrays, plus a coarse root search and root
 * removal for cubics. The constructors, add, subtract and multiply all finish by trimming, so
 * degree and leading can be relied on after them. Code that writes coefficients or length directly
 * has to call trim itself.
 */
#include "dsp/maths/Polynomial.h"

#include <algorithm>
#include <cmath>

Polynomial::Polynomial(float c0) noexcept
{
    setHighestFirst_(&c0, 1);
}

Polynomial::Polynomial(float c1, float c0) noexcept
{
    const float values[] = {c1, c0};
    setHighestFirst_(values, 2);
}

Polynomial::Polynomial(float c2, float c1, float c0) noexcept
{
    const float values[] = {c2, c1, c0};
    setHighestFirst_(values, 3);
}

Polynomial::Polynomial(float c3, float c2, float c1, float c0) noexcept
{
    const float values[] = {c3, c2, c1, c0};
    setHighestFirst_(values, 4);
}

Polynomial::Polynomial(float c4, float c3, float c2, float c1, float c0) noexcept
{
    const float values[] = {c4, c3, c2, c1, c0};
    setHighestFirst_(values, 5);
}

void Polynomial::setHighestFirst_(const float* values, int count) noexcept
{
    // The arguments arrive highest power first but are stored lowest first. Leading zeros then
    // disappear: (0, 2, 3) becomes {3, 2} with length 2.
    for (int i = 0; i < count; ++i)
        coefficients[i] = values[count - 1 - i];
    length = count;
    trim();
}

int Polynomial::trim() noexcept
{
    // NaN compares unequal to zero, so it counts as a leading coefficient.
    while (length > 1 && coefficients[length - 1] == 0.0f)
        --length;
    return length;
}

int Polynomial::add(const Polynomial& other) noexcept
{
    // Coefficients at or above the old length may hold leftovers, so they are overwritten instead
    // of added to.
    for (int i = 0; i < other.length; ++i)
        coefficients[i] = i < length ? coefficients[i] + other.coefficients[i] : other.coefficients[i];
    length = std::max(length, other.length);
    return trim();
}

int Polynomial::subtract(const Polynomial& other) noexcept
{
    for (int i = 0; i < other.length; ++i)
        coefficients[i] = i < length ? coefficients[i] - other.coefficients[i] : -other.coefficients[i];
    length = std::max(length, other.length);
    return trim();
}

// The returned factor times the new polynomial gives back the old value, up to rounding. The zero
// polynomial becomes 1 and returns 0.
float Polynomial::makeMonic() noexcept
{
    const float lead = coefficients[length - 1];
    for (int i = 0; i < length - 1; ++i)
        coefficients[i] /= lead;
    coefficients[length - 1] = 1.0f;
    return lead;
}

Polynomial Polynomial::sum(const Polynomial& a, const Polynomial& b) noexcept
{
    Polynomial result = a;
    result.add(b);
    return result;
}

Polynomial Polynomial::difference(const Polynomial& a, const Polynomial& b) noexcept
{
    Polynomial result = a;
    result.subtract(b);
    return result;
}

Polynomial Polynomial::multiply(const Polynomial& a, const Polynomial& b) noexcept
{
    Polynomial result;
    // Lengths 4 and 5 give 8 and just fit; 5 and 5 give 9 and are refused.
    const int productLength = a.length + b.length - 1;
    if (productLength > kCapacity)
        return result;
    result.length = productLength;
    for (int i = 0; i < b.length; ++i)
        for (int j = 0; j < a.length; ++j)
            result.coefficients[i + j] += a.coefficients[j] * b.coefficients[i];
    result.trim();
    return result;
}

float CubicPolynomial::findRootByBisection(float x1, float x2) const noexcept
{
    float f1 = valueAt(x1);
    float f2 = valueAt(x2);
    if (f1 * f2 > 0.0f)
        return kNoRoot;
    float m = (x1 + x2) * 0.5f;
    // Each pass keeps the half whose ends differ in sign. For s^3 - 0.5 on [0, 1] the bracket
    // shrinks to [0.75, 0.8125] and 0.78125 is returned. If m is an exact root neither product is
    // negative and the loop stops there.
    while (x2 - x1 > 0.1f)
    {
        const float fm = valueAt(m);
        if (fm * f1 < 0.0f)
        {
            x2 = m;
            f2 = fm;
        }
        else if (fm * f2 < 0.0f)
        {
            x1 = m;
            f1 = fm;
        }
        else
            break;
        m = (x1 + x2) * 0.5f;
    }
    return m;
}

// r must be a non-zero root. s^3 - 6s^2 + 11s - 6 with r = 1 leaves c2 = 1, c1 = -5, c0 = 6. The
// quotient is a quadratic in c0..c2, so valueAt, which still uses c3, does not evaluate it.
void CubicPolynomial::deflate(float r) noexcept
{
    const float quadratic = c3;
    const float linear = c3 * r + c2;
    c0 = -c0 / r;
    c1 = linear;
    c2 = quadratic;
}
