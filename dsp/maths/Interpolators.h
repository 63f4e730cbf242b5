#pragma once

/** One-dimensional lookups over double-precision points (x[i], y[i]),
    i = 0..n-1, x ascending, n >= 2.

    Two laws (linear, Catmull-Rom cubic) combine with three segment searches
    (binary search for any spacing, unit spacing, constant spacing). The search
    bases and the law bases share one BaseInterpolator through virtual
    inheritance, so every concrete class holds the point arrays once.

    Linear random-step lookups continue the first and last segments in a
    straight line outside the table; the step-search forms hold the end values.
    The cubic curve runs from x[1] to x[n-2] (the outer points only shape the
    end tangents) and is held at y[1] and y[n-2] outside that range.

    A step search whose scaled offset is outside the 32-bit range (or not a
    number) is treated as lying below the table: the lookup returns the first
    value (y[0] linear, y[1] cubic) instead of indexing with an undefined
    integer. Construction allocates (for copies and cubic coefficients);
    evaluation allocates nothing. */
class BaseInterpolator
{
public:
    enum Ownership
    {
        adopt = 0,       // keeps the pointers, deletes the arrays (new double[]) when destroyed
        borrow = 1,      // keeps the pointers; the arrays must outlive the interpolator
        copyAndFree = 2, // copies the arrays and deletes the given ones at once
        copy = 3         // copies the arrays; the caller keeps its own
    };

    BaseInterpolator(const BaseInterpolator&) = delete;
    BaseInterpolator& operator=(const BaseInterpolator&) = delete;
    virtual ~BaseInterpolator();

    int size() const noexcept { return n_; }
    const double* xs() const noexcept { return x_; }
    const double* ys() const noexcept { return y_; }

protected:
    BaseInterpolator(const double* x, const double* y, int n, Ownership ownership);

    const double* x_;
    const double* y_;
    int n_;
    int ownership_;
};

/** Segment by binary search; works for any spacing. */
class BaseRandomStepInterpolator : public virtual BaseInterpolator
{
protected:
    BaseRandomStepInterpolator() : BaseInterpolator(nullptr, nullptr, 0, borrow) {}
    /** lo, hi with x[lo] <= x < x[hi]; the first or last segment outside the table. */
    void findSegment_(double x, int& lo, int& hi) const noexcept;
};

/** Segment index floor(x - x[0]), for tables with unit spacing. */
class BaseUnityStepInterpolator : public virtual BaseInterpolator
{
protected:
    BaseUnityStepInterpolator() : BaseInterpolator(nullptr, nullptr, 0, borrow) {}
    int segment_(double x) const noexcept;
};

/** Segment index floor((x - x[0]) / step). A step of 0 means |x[1] - x[0]|. */
class BaseConstantStepInterpolator : public virtual BaseInterpolator
{
protected:
    explicit BaseConstantStepInterpolator(double step);
    int segment_(double x) const noexcept;

    double step_;
    double inverseStep_;
};

class LinearBaseInterpolator : public virtual BaseInterpolator
{
protected:
    LinearBaseInterpolator() : BaseInterpolator(nullptr, nullptr, 0, borrow) {}
    /** The held-end linear value for segment lo and fraction t. */
    double heldLinear_(int lo, double t) const noexcept;
};

/** Holds the Catmull-Rom coefficients c1, c2, c3 of every segment k = 1..n-3. */
class HermiteBaseInterpolator : public virtual BaseInterpolator
{
public:
    ~HermiteBaseInterpolator() override;

protected:
    HermiteBaseInterpolator();
    /** The held-end cubic value for segment k and fraction t. */
    double heldCubic_(int k, double t) const noexcept;

    double* c1_;
    double* c2_;
    double* c3_;
};

class LinearRandomStepInterpolator : public LinearBaseInterpolator, public BaseRandomStepInterpolator
{
public:
    LinearRandomStepInterpolator(const double* x, const double* y, int n, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership)
    {
    }
    double evaluate(double x) const noexcept;
};

class LinearUnityStepInterpolator : public LinearBaseInterpolator, public BaseUnityStepInterpolator
{
public:
    LinearUnityStepInterpolator(const double* x, const double* y, int n, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership)
    {
    }
    double evaluate(double x) const noexcept;
};

class LinearConstantStepInterpolator : public LinearBaseInterpolator, public BaseConstantStepInterpolator
{
public:
    LinearConstantStepInterpolator(const double* x, const double* y, int n, double step, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership), BaseConstantStepInterpolator(step)
    {
    }
    double evaluate(double x) const noexcept;
};

class HermiteRandomStepInterpolator : public HermiteBaseInterpolator, public BaseRandomStepInterpolator
{
public:
    HermiteRandomStepInterpolator(const double* x, const double* y, int n, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership)
    {
    }
    double evaluate(double x) const noexcept;
};

class HermiteUnityStepInterpolator : public HermiteBaseInterpolator, public BaseUnityStepInterpolator
{
public:
    HermiteUnityStepInterpolator(const double* x, const double* y, int n, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership)
    {
    }
    double evaluate(double x) const noexcept;
};

class HermiteConstantStepInterpolator : public HermiteBaseInterpolator, public BaseConstantStepInterpolator
{
public:
    HermiteConstantStepInterpolator(const double* x, const double* y, int n, double step, Ownership ownership)
        : BaseInterpolator(x, y, n, ownership), BaseConstantStepInterpolator(step)
    {
    }
    double evaluate(double x) const noexcept;
};

/** floor(d) as an int; INT_MIN when d is outside the int range or not a number. */
int checkedFloor(double d) noexcept;

/** The random-step linear lookup on plain arrays. */
double interpolateLinear(double x, const double* xs, const double* ys, int n) noexcept;

/** The random-step cubic lookup on plain arrays; the segment's coefficients are
    computed on the fly. */
double interpolateHermite(double x, const double* xs, const double* ys, int n) noexcept;

/** The Catmull-Rom segment between (x1, y1) and (x2, y2), shaped by y0 and y3. */
double interpolateCubic(double x, double x1, double x2, double y0, double y1, double y2, double y3) noexcept;

enum class SegmentSearch
{
    unityStep = 0,
    constantStep = 1, // step taken as 1 / round(1 / |xs[1] - xs[0]|)
    binarySearch = 2
};

/** The indices lo-1, lo, hi, hi+1 around x, each clamped to 0..n-1, and the
    abscissae at those indices. */
void findFourPointNeighbourhood(double x, const double* xs, int n, double values[4], int indices[4],
                                SegmentSearch search) noexcept;
