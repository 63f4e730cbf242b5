#include "dsp/filters/RcNetworkAnalysis.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr int kMaxDegree = RcNetworkAnalysis::kMaxNodes;

// A polynomial in s with double coefficients, ascending.
struct Series
{
    double c[kMaxDegree + 1] = {};

    void addScaled(const Series& p, double a0, double a1, double sign) noexcept
    {
        // this += sign * p * (a0 + a1 s)
        for (int i = kMaxDegree; i >= 0; --i)
        {
            double term = a0 * p.c[i];
            if (i > 0)
                term += a1 * p.c[i - 1];
            c[i] += sign * term;
        }
    }
};

// An entry of the admittance matrix: a0 + a1 s.
struct Admittance
{
    double a0 = 0.0;
    double a1 = 0.0;
};

// Determinant of an n x n matrix of first-order entries, summed over
// permutations by dynamic programming over the set of used columns.
Series determinant(const Admittance (&m)[kMaxDegree][kMaxDegree], int n) noexcept
{
    static_assert(kMaxDegree <= 12, "the subset table grows as 2^n");
    Series table[1 << (kMaxDegree - 2)];
    const int full = (1 << n) - 1;
    for (int mask = 0; mask <= full; ++mask)
        table[mask] = Series{};
    table[0].c[0] = 1.0;
    for (int mask = 0; mask < full; ++mask)
    {
        const int row = __builtin_popcount(static_cast<unsigned>(mask));
        bool empty = true;
        for (double v : table[mask].c)
            empty = empty && v == 0.0;
        if (empty)
            continue;
        for (int column = 0; column < n; ++column)
        {
            if (mask & (1 << column))
                continue;
            const Admittance& e = m[row][column];
            if (e.a0 == 0.0 && e.a1 == 0.0)
                continue;
            const int above = __builtin_popcount(static_cast<unsigned>(mask >> (column + 1)));
            table[mask | (1 << column)].addScaled(table[mask], e.a0, e.a1, (above & 1) ? -1.0 : 1.0);
        }
    }
    return table[full];
}

// Terms above the capacitor count cancel exactly in exact arithmetic (a
// permutation can pick one capacitance from several entries); rounding leaves
// residues there, which are dropped. False when the degree exceeds the
// polynomial's capacity.
bool toPolynomial(Series s, int capacitors, double scale, Polynomial& p) noexcept
{
    if (capacitors >= Polynomial::kCapacity)
        return false;
    for (int i = capacitors + 1; i <= kMaxDegree; ++i)
        s.c[i] = 0.0;
    int length = 1;
    for (int i = 0; i < Polynomial::kCapacity; ++i)
    {
        p.coefficients[i] = static_cast<float>(s.c[i] * scale);
        if (p.coefficients[i] != 0.0f)
            length = i + 1;
    }
    p.length = length;
    return true;
}

} // namespace

void RcNetworkAnalysis::add_(int a, int b, bool capacitor, float value) noexcept
{
    if (count_ == kMaxElements || a < 0 || b < 0 || a >= kMaxNodes || b >= kMaxNodes)
    {
        overflow_ = true;
        return;
    }
    elements_[count_++] = {a, b, capacitor, static_cast<double>(value)};
    highestNode_ = std::max(highestNode_, std::max(a, b));
}

void RcNetworkAnalysis::addResistor(int nodeA, int nodeB, float ohms) noexcept
{
    add_(nodeA, nodeB, false, ohms);
}

void RcNetworkAnalysis::addCapacitor(int nodeA, int nodeB, float farads) noexcept
{
    add_(nodeA, nodeB, true, farads);
}

bool RcNetworkAnalysis::transferFunction(int outputNode, Polynomial& numerator,
                                         Polynomial& denominator) const noexcept
{
    if (overflow_ || outputNode < 0 || outputNode > highestNode_)
        return false;

    // Merge the nodes of every zero resistance (a short).
    int root[kMaxNodes];
    for (int i = 0; i < kMaxNodes; ++i)
        root[i] = i;
    const auto find = [&](int i)
    {
        while (root[i] != i)
            i = root[i];
        return i;
    };
    double resistanceProduct = 1.0;
    for (int k = 0; k < count_; ++k)
    {
        const Element& e = elements_[k];
        if (e.capacitor)
            continue;
        if (e.value == 0.0)
        {
            const int ra = find(e.a), rb = find(e.b);
            // Keep ground, then the input, as the representative of a merged set.
            if (ra != rb)
            {
                if (ra < rb)
                    root[rb] = ra;
                else
                    root[ra] = rb;
            }
        }
        else
            resistanceProduct *= e.value;
    }
    const int ground = find(0);
    const int input = find(1);
    const int output = find(outputNode);

    // Free nodes that carry an element get matrix indices; ground and the
    // input are known voltages.
    bool used[kMaxNodes] = {};
    for (int k = 0; k < count_; ++k)
        used[find(elements_[k].a)] = used[find(elements_[k].b)] = true;
    if (!used[output])
        return false;
    int index[kMaxNodes];
    int n = 0;
    for (int node = 0; node <= highestNode_; ++node)
    {
        index[node] = -1;
        if (used[node] && find(node) == node && node != ground && node != input)
            index[node] = n++;
    }

    Admittance y[kMaxDegree][kMaxDegree] = {};
    Admittance drive[kMaxDegree] = {};
    for (int k = 0; k < count_; ++k)
    {
        const Element& e = elements_[k];
        if (!e.capacitor && e.value == 0.0)
            continue;
        const Admittance a = e.capacitor ? Admittance{0.0, e.value} : Admittance{1.0 / e.value, 0.0};
        const int na = find(e.a), nb = find(e.b);
        if (na == nb)
            continue;
        const int ia = index[na], ib = index[nb];
        for (const auto& [i, other] : {std::pair<int, int>{ia, nb}, std::pair<int, int>{ib, na}})
        {
            if (i < 0)
                continue;
            y[i][i].a0 += a.a0;
            y[i][i].a1 += a.a1;
            const int j = index[other];
            if (j >= 0)
            {
                y[i][j].a0 -= a.a0;
                y[i][j].a1 -= a.a1;
            }
            else if (other == input && input != ground)
            {
                drive[i].a0 += a.a0;
                drive[i].a1 += a.a1;
            }
        }
    }
    const Series d = determinant(y, n);
    Series v;
    if (output == input && input != ground)
        v = d;
    else if (output != ground && output != input)
    {
        const int column = index[output];
        for (int i = 0; i < n; ++i)
            y[i][column] = drive[i];
        v = determinant(y, n);
    }
    Polynomial num, den;
    int capacitors = 0;
    for (int k = 0; k < count_; ++k)
        capacitors += elements_[k].capacitor && elements_[k].value != 0.0;
    if (!toPolynomial(v, capacitors, resistanceProduct, num) ||
        !toPolynomial(d, capacitors, resistanceProduct, den))
        return false;
    // A floating node makes the admittance matrix singular.
    if (den.length == 1 && den.coefficients[0] == 0.0f)
        return false;
    numerator = num;
    denominator = den;
    return true;
}
