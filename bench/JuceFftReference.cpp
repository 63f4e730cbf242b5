/*
 * Runs in-place real transforms of 2^order points through the juce::dsp::FFT held in Impl.
 */
#include "JuceFftReference.h"

#include <juce_dsp/juce_dsp.h>

struct JuceFftReference::Impl
{
    explicit Impl(int order) : fft(order) {}
    juce::dsp::FFT fft;
};

JuceFftReference::JuceFftReference(int order) : impl_(std::make_unique<Impl>(order)) {}

JuceFftReference::~JuceFftReference() = default;

void JuceFftReference::forward(float* data)
{
    // true asks for the non-negative frequencies only, bins 0 to n/2.
    impl_->fft.performRealOnlyForwardTransform(data, true);
}

void JuceFftReference::inverse(float* data)
{
    impl_->fft.performRealOnlyInverseTransform(data);
}
