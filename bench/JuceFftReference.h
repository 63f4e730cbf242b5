#pragma once

#include <memory>

/** JUCE's own real FFT behind a plain interface, so the benchmark sources
    need no JUCE headers. Built only with the benchmarks. */
class JuceFftReference
{
public:
    explicit JuceFftReference(int order);
    ~JuceFftReference();

    /** data: 2 n floats (JUCE's real transform works in a buffer of twice
        the length). */
    void forward(float* data);
    void inverse(float* data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
