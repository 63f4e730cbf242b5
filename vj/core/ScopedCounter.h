#pragma once

namespace vj
{
/** Counts the scopes alive at once: construction increments the counter, destruction decrements it. */
template <typename Counter> class ScopedCounter
{
public:
    explicit ScopedCounter(Counter& counterToUse) : counter(counterToUse) { ++counter; }
    virtual ~ScopedCounter() { --counter; }

    ScopedCounter(const ScopedCounter&) = delete;
    ScopedCounter& operator=(const ScopedCounter&) = delete;

private:
    Counter& counter;
};

} // namespace vj
