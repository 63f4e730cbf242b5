#pragma once

/** A polynomial in s of degree 0 to 7 in single precision, a plain value with
    no heap storage: coefficient i multiplies s^i.

    Every arithmetic result is trimmed: its leading coefficient (index
    length - 1) is non-zero or NaN, except for the zero polynomial, which has
    length 1. Coefficients at and above length are not part of the value. */
struct Polynomial
{
    static constexpr int kCapacity = 8;

    float coefficients[kCapacity] = {};
    int length = 1;

    Polynomial() noexcept = default;
    // Coefficients highest power first, as the polynomial is written.
    explicit Polynomial(float c0) noexcept;
    Polynomial(float c1, float c0) noexcept;
    Polynomial(float c2, float c1, float c0) noexcept;
    Polynomial(float c3, float c2, float c1, float c0) noexcept;
    Polynomial(float c4, float c3, float c2, float c1, float c0) noexcept;

    float coefficient(int i) const noexcept { return coefficients[i]; }
    int degree() const noexcept { return length - 1; }
    float leading() const noexcept { return coefficients[length - 1]; }

    /** Lowers length until the leading coefficient is non-zero (or NaN) or length is 1. */
    int trim() noexcept;
    int add(const Polynomial& other) noexcept;
    int subtract(const Polynomial& other) noexcept;
    /** Divides by the leading coefficient (which becomes exactly 1) and returns the former one. */
    float makeMonic() noexcept;

    static Polynomial sum(const Polynomial& a, const Polynomial& b) noexcept;
    static Polynomial difference(const Polynomial& a, const Polynomial& b) noexcept;
    /** a * b; a product longer than the capacity is the zero polynomial, not a truncation. */
    static Polynomial multiply(const Polynomial& a, const Polynomial& b) noexcept;

private:
    void setHighestFirst_(const float* values, int count) noexcept;
};

/** c3 s^3 + c2 s^2 + c1 s + c0 with a bracketing root search and deflation by
    a found root. */
struct CubicPolynomial
{
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;

    /** The value at x, evaluated in single precision (Horner). */
    float valueAt(float x) const noexcept { return ((c3 * x + c2) * x + c1) * x + c0; }

    /** Bisects [x1, x2] (x1 < x2) down to a width of 0.1 and returns the
        midpoint, or kNoRoot when the ends have the same sign. */
    float findRootByBisection(float x1, float x2) const noexcept;

    /** Replaces c0..c2 by the quotient of the cubic by (s - r), the constant
        term taken from the zero remainder; c3 is kept. */
    void deflate(float r) noexcept;

    static constexpr float kNoRoot = 1000.0f;
};
