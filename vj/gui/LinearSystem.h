#pragma once

#include "vj/gui/LinearTerm.h"

#include <map>
#include <vector>

namespace vj
{

/** Named variables and linear equations between them (each stored equation e means e == 0),
    solved in single precision by LU decomposition with partial pivoting.

    A system is solved when it has as many equations as variables and a regular matrix. A solve
    with fewer equations than variables succeeds for the variables it covers but leaves the system
    unsolved, so the next solve computes again. */
class LinearSystem
{
public:
    explicit LinearSystem(const juce::String& name);

    const juce::String& getName() const { return name; }

    LinearTerm addVariable(const juce::String& variableName);
    int getNumVariables() const { return variableNames.size(); }
    const juce::String& getVariableName(int index) const { return variableNames.getReference(index); }

    /** Stores lhs - rhs == 0 and returns the stored equation. */
    const LinearTerm& addEquation(const LinearTerm& lhs, const LinearTerm& rhs);
    /** Replaces the last equation that had the first variable of lhs - rhs as its only variable.
        Returns false, changing nothing, when no such equation was ever added. */
    bool replaceEquation(const LinearTerm& lhs, const LinearTerm& rhs);
    int getNumEquations() const { return equations.size(); }
    const LinearTerm& getEquation(int index) const { return *equations.getUnchecked(index); }

    /** True when solved; false for a singular or non-square system, leaving no solution. */
    bool solve();
    bool isSolved() const { return (int)solution.size() == variableNames.size(); }
    /** The solved value, 0 outside the solution. */
    float getValue(int index) const;

    /** Whether elimination finds one independent equation per variable and no dependent one. */
    bool isWellDetermined() const;

    juce::String toString() const;

private:
    juce::String name;
    juce::StringArray variableNames;
    juce::OwnedArray<LinearTerm> equations;
    std::vector<float> solution;
    std::map<int, int> singleVariableEquations;
};

} // namespace vj
