#pragma once

/** A filter held twice in double precision: as an analog prototype H(s)
    (analogNum / analogDen, ascending powers of s) and as the digital filter
    H(z) derived from it (digitalNum / digitalDen, ascending powers of z^-1,
    digitalDen[0] = 1 after a design), with its input and output history
    (elements 1 and 2 hold the previous two samples).

    The filter owns its six arrays; it is not copyable, and copyState copies
    only the history. Designs write the arrays in place and allocate nothing. */
class BaseFilter
{
public:
    BaseFilter();
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;
    virtual ~BaseFilter();

    /** New coefficient arrays of order + 1 doubles (the previous ones are freed), cleared. */
    virtual void allocateCoefficients();
    /** New history arrays of stateOrder + 1 doubles (the previous ones are freed), cleared. */
    virtual void allocateState();
    virtual void clearCoefficients() noexcept;
    virtual void clearState() noexcept;
    /** Copies the other filter's history and returns the number of entries per array. */
    virtual int copyState(const BaseFilter& other) noexcept;
    virtual void processBuffer(const double* source, double* destination, int count) noexcept;
    virtual double processSample(double in) noexcept = 0;

    void scaleNumerator(double factor) noexcept;
    /** Divides both analog polynomials by analogDen[order]. */
    void normalizeAnalog() noexcept;

    int order = 2;
    int stateOrder = 2;
    double* analogDen = nullptr;
    double* analogNum = nullptr;
    double* digitalDen = nullptr;
    double* digitalNum = nullptr;
    double* xHistory = nullptr;
    double* yHistory = nullptr;

private:
    void freeCoefficients_() noexcept;
    void freeState_() noexcept;
};
