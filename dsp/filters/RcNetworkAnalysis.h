#pragma once

#include "dsp/maths/Polynomial.h"

/** Exact s-domain transfer function of a passive resistor-capacitor network
    driven by an ideal voltage source, by nodal analysis.

    Node 0 is ground and node 1 the driven input; other nodes are numbered from
    2. With Y(s) the nodal admittance matrix of the free nodes, the output
    voltage is V = det(Y with the output column replaced by the drive) / det(Y)
    (Cramer's rule). Both determinants are multiplied by the product of all
    resistances, so every coefficient of s^k is a sum of products of component
    values with exactly k capacitances (by the matrix-tree theorem the constant
    term of the denominator is a sum over spanning trees). A resistance of 0 is
    a short: its nodes are merged before the analysis. The arithmetic runs in
    double precision and is rounded to float at the end; nothing allocates. */
class RcNetworkAnalysis
{
public:
    static constexpr int kMaxNodes = 10; // ground and input included
    static constexpr int kMaxElements = 16;

    void addResistor(int nodeA, int nodeB, float ohms) noexcept;
    void addCapacitor(int nodeA, int nodeB, float farads) noexcept;

    /** numerator / denominator = V(outputNode) / V(input), both trimmed.
        False, with both left unchanged, when the network exceeds the capacity
        (nodes, elements, or a degree above 7), a node is left floating, or
        the output is not a node of the network. */
    bool transferFunction(int outputNode, Polynomial& numerator, Polynomial& denominator) const noexcept;

private:
    struct Element
    {
        int a, b;
        bool capacitor;
        double value;
    };

    Element elements_[kMaxElements] = {};
    int count_ = 0;
    int highestNode_ = 1;
    bool overflow_ = false;

    void add_(int a, int b, bool capacitor, float value) noexcept;
};
