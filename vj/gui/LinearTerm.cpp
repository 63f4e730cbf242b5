/*
 * Implements linear expressions: a constant plus coefficients keyed by variable index, tied to the
 * system that owns the variables. Arithmetic merges coefficients and then normalises, so a term
 * without variables has no system and can combine with terms of any system. constrainEqual hands a
 * pair of terms to the system as an equation, and evaluate reads the solved values back from it.
 */
#include "vj/gui/LinearTerm.h"

#include "vj/gui/LinearSystem.h"

#include <cmath>

namespace vj
{

namespace
{
// Coefficients and constants this close to zero are taken as rounding residue and dropped.
constexpr float kZeroTolerance = 1.0e-5f;

// Puts the sign before the magnitude and leaves out a plus at the start and a factor of 1, so
// coefficients 1 and -2 read as "a - " followed by 2 and the name.
void appendSigned(juce::String& text, float value, const juce::String& name)
{
    if (value < 0.0f)
        text << "- ";
    else if (text.isNotEmpty())
        text << "+ ";

    const float magnitude = std::abs(value);
    if (name.isEmpty())
        text << juce::String(magnitude);
    else if (magnitude != 1.0f)
        text << juce::String(magnitude) << name;
    else
        text << name;
    text << " ";
}
} // namespace

LinearTerm::LinearTerm(float constantValue) : constant(constantValue)
{
    normalise_();
}

LinearTerm::LinearTerm(LinearSystem& owner, int variableIndex) : system(&owner)
{
    coefficients[variableIndex] = 1.0f;
}

float LinearTerm::getCoefficient(int variableIndex) const
{
    const auto found = coefficients.find(variableIndex);
    return found == coefficients.end() ? 0.0f : found->second;
}

int LinearTerm::getFirstVariable() const
{
    // The map is ordered, so this is the lowest index; -1 stands for a constant.
    return coefficients.empty() ? -1 : coefficients.begin()->first;
}

template <typename Combine> LinearTerm& LinearTerm::combine_(const LinearTerm& other, Combine combineValues)
{
    // A constant adopts the other term's system. Terms of two different systems do not mix, since
    // their indices mean different variables; the left one is then returned unchanged.
    if (system == nullptr)
        system = other.system;
    else if (other.system != nullptr && other.system != system)
        return *this;

    // A variable missing on the left counts as 0, so subtracting b from a stores -1 for b.
    for (const auto& [index, coefficient] : other.coefficients)
        coefficients[index] = combineValues(getCoefficient(index), coefficient);
    constant = combineValues(constant, other.constant);
    normalise_();
    return *this;
}

LinearTerm& LinearTerm::operator+=(const LinearTerm& other)
{
    return combine_(other, [](float a, float b) { return a + b; });
}

LinearTerm& LinearTerm::operator-=(const LinearTerm& other)
{
    return combine_(other, [](float a, float b) { return a - b; });
}

LinearTerm& LinearTerm::operator*=(float factor)
{
    for (auto& entry : coefficients)
        entry.second *= factor;
    constant *= factor;
    // Scaling can push a value below the tolerance: 0.001 times 0.001 is 1e-6 and is removed.
    normalise_();
    return *this;
}

LinearTerm& LinearTerm::operator/=(float divisor)
{
    for (auto& entry : coefficients)
        entry.second /= divisor;
    constant /= divisor;
    normalise_();
    return *this;
}

void LinearTerm::normalise_()
{
    if (std::abs(constant) <= kZeroTolerance)
        constant = 0.0f;
    for (auto it = coefficients.begin(); it != coefficients.end();)
        it = std::abs(it->second) <= kZeroTolerance ? coefficients.erase(it) : std::next(it);
    // Keeps the rule that a system is set only while there are coefficients; toString relies on it
    // when it looks up names.
    if (coefficients.empty())
        system = nullptr;
}

bool LinearTerm::operator==(const LinearTerm& other) const
{
    if (this == &other)
        return true;
    // Compares floats exactly, so replaceEquation treats even a tiny change as a new equation.
    return system == other.system && constant == other.constant && coefficients == other.coefficients;
}

float LinearTerm::evaluate() const
{
    // Variables without a solved value count as 0, so before a solve only the constant remains.
    float value = constant;
    if (system != nullptr)
        for (const auto& [index, coefficient] : coefficients)
            value += coefficient * system->getValue(index);
    return value;
}

const LinearTerm* LinearTerm::constrainEqual(const LinearTerm& other) const
{
    // Either side may be a constant; when both are, there is no system to hold the equation and
    // nothing is added.
    if (auto* target = system != nullptr ? system : other.system)
        return &target->addEquation(*this, other);
    return nullptr;
}

juce::String LinearTerm::toString() const
{
    juce::String text;
    for (const auto& [index, coefficient] : coefficients)
        appendSigned(text, coefficient, system->getVariableName(index));
    if (constant != 0.0f || text.isEmpty())
        appendSigned(text, constant, {});
    if (system != nullptr)
        text << "(in " << system->getName() << ")";
    return text;
}

// The left operand is taken by value, so the compound operator changes a copy and the caller's
// term stays as it was.
LinearTerm operator+(LinearTerm a, const LinearTerm& b)
{
    return a += b;
}

LinearTerm operator-(LinearTerm a, const LinearTerm& b)
{
    return a -= b;
}

LinearTerm operator*(LinearTerm a, float factor)
{
    return a *= factor;
}

LinearTerm operator*(float factor, LinearTerm a)
{
    return a *= factor;
}

LinearTerm operator/(LinearTerm a, float divisor)
{
    return a /= divisor;
}

} // namespace vj
