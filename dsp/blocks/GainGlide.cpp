/*
 * Walks a gain to its target in discrete steps and shapes parameters with taper curves. glideTo
 * starts a walk, and both step methods feed the same walk_ with a different choice of mode and
 * size. The walk ends in finish, which copies the target exactly.
 */
#include "dsp/blocks/GainGlide.h"

#include <cmath>

void GainGlide::jumpTo(float value) noexcept
{
    current_ = target_ = value;
    moving_ = false;
}

void GainGlide::glideTo(float value) noexcept
{
    target_ = value;
    moving_ = true;
}

void GainGlide::finish() noexcept
{
    current_ = target_;
    moving_ = false;
}

int GainGlide::clearMode() noexcept
{
    multiplicative_ = 0;
    step_ = 0.0f;
    return 0;
}

bool GainGlide::walk_(bool multiplicative, float step) noexcept
{
    // The step that arrives still returns true; false comes from the following call.
    if (!moving_)
        return false;
    if (target_ > current_)
    {
        current_ = multiplicative ? current_ * kRiseFactor : current_ + step;
        // The negated comparison also ends the glide on equality, without waiting for an
        // overshoot.
        if (!(current_ < target_))
            finish();
    }
    else
    {
        current_ = multiplicative ? current_ * kFallFactor : current_ - step;
        if (!(target_ < current_))
            finish();
    }
    return true;
}

bool GainGlide::step() noexcept
{
    return walk_(multiplicative_ != 0, step_);
}

bool GainGlide::stepFixed(int fine) noexcept
{
    return walk_(multiplicative_ == 1, fine != 0 ? kFineStep : kCoarseStep);
}

namespace
{
float inner(float y) noexcept
{
    return y * 0.98f + 0.01f;
}
float exponential(float base, float x) noexcept
{
    // Maps 0 to 0 and 1 to 1 with a slow start: at x = 0.5, base 15 gives about 0.21 and base 30
    // about 0.15.
    return (std::pow(base, x) - 1.0f) / (base - 1.0f);
}
} // namespace

float taperInner(float x) noexcept
{
    return inner(x);
}
float taperExp15(float x) noexcept
{
    return exponential(15.0f, x);
}
float taperExp15Inner(float x) noexcept
{
    return inner(exponential(15.0f, x));
}
float taperExp30(float x) noexcept
{
    return exponential(30.0f, x);
}
float taperExp30Inner(float x) noexcept
{
    return inner(exponential(30.0f, x));
}
