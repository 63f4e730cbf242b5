/*
 * Collects equations as terms that equal zero, turns them into a square matrix and solves it in
 * two steps: decompose factors the matrix, substitute computes the values. Variables are
 * identified by the index at which they were added, which is also their matrix column and their
 * place in the solution. Adding a variable or equation, or changing one, clears the solution, and
 * solve computes again only when it is missing. The system must outlive the terms it hands out,
 * since they point back to it.
 */
#include "vj/gui/LinearSystem.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace vj
{

namespace
{
using Matrix = std::vector<std::vector<float>>;

/** In-place LU decomposition (Crout order, unit lower triangle) with partial pivoting; the
    row permutation is returned in `rows`. */
void decompose(Matrix& a, std::vector<int>& rows)
{
    const int n = (int)a.size();
    rows.resize((size_t)n);
    std::iota(rows.begin(), rows.end(), 0);

    for (int j = 0; j < n; ++j)
    {
        // Entries above the diagonal belong to the upper factor and use only rows already finished
        // for this column.
        for (int i = 0; i < j; ++i)
        {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }

        // The largest remaining value in the column becomes the pivot, which limits the growth of
        // rounding errors and avoids a zero pivot where another row offers a better one.
        float largest = 0.0f;
        int pivot = j;
        for (int i = j; i < n; ++i)
        {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            if (std::abs(sum) > largest)
            {
                largest = std::abs(sum);
                pivot = i;
            }
        }

        if (pivot != j)
        {
            // Whole rows are swapped, including the factors already stored on their left, and rows
            // records the move so that substitute can pick the matching right-hand side.
            std::swap(a[pivot], a[j]);
            std::swap(rows[pivot], rows[j]);
        }

        // A zero pivot is left on the diagonal without dividing; substitute finds it there and
        // reports the matrix as singular.
        if (a[j][j] != 0.0f)
            for (int i = j + 1; i < n; ++i)
                a[i][j] /= a[j][j];
    }
}

bool substitute(const Matrix& lu, const std::vector<int>& rows, const std::vector<float>& b,
                std::vector<float>& x)
{
    const int n = (int)lu.size();
    if ((int)b.size() != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (lu[i][i] == 0.0f)
            return false;

    x.assign((size_t)n, 0.0f);
    // Forward pass through the lower factor; its diagonal is an implied 1, so no division is
    // needed.
    for (int i = 0; i < n; ++i)
    {
        float sum = b[(size_t)rows[(size_t)i]];
        for (int k = 0; k < i; ++k)
            sum -= lu[i][k] * x[(size_t)k];
        x[(size_t)i] = sum;
    }
    // Backward pass through the upper factor, starting with the last variable, which depends on no
    // other.
    for (int i = n; --i >= 0;)
    {
        float sum = x[(size_t)i];
        for (int k = i + 1; k < n; ++k)
            sum -= lu[i][k] * x[(size_t)k];
        x[(size_t)i] = sum / lu[i][i];
    }
    return true;
}
} // namespace

LinearSystem::LinearSystem(const juce::String& systemName) : name(systemName) {}

LinearTerm LinearSystem::addVariable(const juce::String& variableName)
{
    variableNames.add(variableName);
    solution.clear();
    return LinearTerm(*this, variableNames.size() - 1);
}

const LinearTerm& LinearSystem::addEquation(const LinearTerm& lhs, const LinearTerm& rhs)
{
    auto* equation = new LinearTerm(lhs - rhs);
    // Remembers the position of the latest equation in this variable alone, so that
    // replaceEquation can find it later.
    if (equation->hasSingleVariable())
        singleVariableEquations[equation->getFirstVariable()] = equations.size();
    solution.clear();
    return *equations.add(equation);
}

bool LinearSystem::replaceEquation(const LinearTerm& lhs, const LinearTerm& rhs)
{
    const auto equation = lhs - rhs;
    // A constant difference has first variable -1, which is never a key here, so it is rejected.
    const auto entry = singleVariableEquations.find(equation.getFirstVariable());
    if (entry == singleVariableEquations.end())
        return false;

    auto& stored = *equations.getUnchecked(entry->second);
    // An unchanged equation keeps the existing solution and saves a new solve.
    if (stored == equation)
        return true;
    solution.clear();
    stored = equation;
    return true;
}

bool LinearSystem::solve()
{
    if (isSolved())
        return true;

    solution.clear();
    const int n = equations.size();
    // The size is the number of equations. Three equations in two variables leave a third column
    // of zeros, so its pivot is zero and the solve fails.
    Matrix a((size_t)n, std::vector<float>((size_t)n, 0.0f));
    std::vector<float> b((size_t)n, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto& equation = *equations.getUnchecked(i);
        for (int j = 0; j < n; ++j)
            a[(size_t)i][(size_t)j] = equation.getCoefficient(j);
        // The constant changes sides: a + b - 10 == 0 becomes the row 1, 1 with right-hand side
        // 10.
        b[(size_t)i] = -equation.getConstant();
    }

    std::vector<int> rows;
    decompose(a, rows);
    std::vector<float> x;
    if (!substitute(a, rows, b, x) || (int)x.size() != n)
        return false;
    solution = std::move(x);
    return true;
}

float LinearSystem::getValue(int index) const
{
    return juce::isPositiveAndBelow(index, (int)solution.size()) ? solution[(size_t)index] : 0.0f;
}

// Eliminates on copies, independently of solve, and leaves the equations and solution untouched.
bool LinearSystem::isWellDetermined() const
{
    std::map<int, LinearTerm> pivots;
    bool result = true;

    for (const auto* equation : equations)
    {
        auto copy = *equation;
        for (;;)
        {
            // Nothing is left to solve for: the equation either repeats earlier ones or
            // contradicts them.
            if (copy.isConstant())
            {
                result = false;
                break;
            }
            const int v = copy.getFirstVariable();
            const auto pivot = pivots.find(v);
            if (pivot == pivots.end())
            {
                pivots.emplace(v, copy);
                break;
            }
            // Cancels v using the equation kept for it. With a + b - 10 and then a - b - 2, the
            // second becomes -2b + 8 and serves as the pivot for b.
            copy -= pivot->second * (copy.getCoefficient(v) / pivot->second.getCoefficient(v));
        }
    }

    for (int v = 0; v < variableNames.size(); ++v)
        if (pivots.count(v) == 0)
            result = false;
    return result;
}

juce::String LinearSystem::toString() const
{
    juce::String text = "Linear system: " + name + "\n";
    for (const auto* equation : equations)
        text << equation->toString() << " == 0\n";
    // A solved system has one value per variable name, so the index below stays in range.
    if (isSolved())
    {
        text << "\nSolution:\n";
        for (int i = 0; i < variableNames.size(); ++i)
            text << variableNames[i] << " == " << juce::String(solution[(size_t)i]) << "\n";
    }
    return text;
}

} // namespace vj
