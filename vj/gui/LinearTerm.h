#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace vj
{

class LinearSystem;

/** A linear expression over the variables of one LinearSystem: sum of coefficient x variable,
    plus a constant. Equations are written with these terms ("a + b == 10" is
    (a + b).constrainEqual (10.0f)).

    After every operation coefficients and constants within 1e-5 of zero are dropped, and a term
    left without coefficients belongs to no system. Terms of two different systems never combine:
    the compound operators then leave the left term unchanged. */
class LinearTerm
{
public:
    LinearTerm(float constant = 0.0f); // NOLINT: constants take part in expressions as they stand
    LinearTerm(LinearSystem& system, int variableIndex);

    bool isConstant() const { return coefficients.empty(); }
    bool hasSingleVariable() const { return coefficients.size() == 1; }
    float getConstant() const { return constant; }
    float getCoefficient(int variableIndex) const;
    /** The smallest variable index, -1 for a constant. */
    int getFirstVariable() const;
    LinearSystem* getSystem() const { return system; }

    LinearTerm& operator+=(const LinearTerm& other);
    LinearTerm& operator-=(const LinearTerm& other);
    LinearTerm& operator*=(float factor);
    LinearTerm& operator/=(float divisor);

    /** Exact comparison of system, constant and every coefficient. */
    bool operator==(const LinearTerm& other) const;
    bool operator!=(const LinearTerm& other) const { return !(*this == other); }

    /** The value under the system's solution; an unsolved system reads every variable as 0. */
    float evaluate() const;

    /** Adds the equation this == other to this term's system (or the other's); nothing when
        neither has one. Returns the stored equation, or nullptr when nothing was added. */
    const LinearTerm* constrainEqual(const LinearTerm& other) const;

    juce::String toString() const;

private:
    template <typename Combine> LinearTerm& combine_(const LinearTerm& other, Combine combine);
    void normalise_();

    LinearSystem* system = nullptr;
    std::map<int, float> coefficients;
    float constant = 0.0f;
};

LinearTerm operator+(LinearTerm a, const LinearTerm& b);
LinearTerm operator-(LinearTerm a, const LinearTerm& b);
LinearTerm operator*(LinearTerm a, float factor);
LinearTerm operator*(float factor, LinearTerm a);
LinearTerm operator/(LinearTerm a, float divisor);

} // namespace vj
