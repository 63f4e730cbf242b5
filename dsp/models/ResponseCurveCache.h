#pragma once

/** The display curve an equaliser draws: its magnitude response in dB on a
    logarithmic axis from 22 Hz to 20 kHz, where position i of count stands
    for 22 * (20000 / 22)^(i / count).

    The owner marks the curve changed when a parameter that shapes it moves;
    request() then asks the owner to recompute it once and copies the cached
    values otherwise. Requests for more positions than the cache holds are
    refused (nothing is written) rather than written past it. */
class ResponseCurveCache
{
public:
    static constexpr int kCapacity = 1024;
    static constexpr float kLowestHz = 22.0f;
    static constexpr float kSpan = 909.0909f; // 20000 / 22

    // getDisplayData kinds
    static constexpr int kFrequencyToPosition = 3;
    static constexpr int kPositionToFrequency = 5;
    static constexpr int kMagnitudeDb = 6;

    static float frequencyAt(int position, int count) noexcept;

    void markChanged() noexcept { changed_ = true; }
    bool isChanged() const noexcept { return changed_; }

    /** The getDisplayData answer for kinds 3, 5 and 6; 0 for any other kind,
        a null buffer or a count outside 1..kCapacity. compute(values, count)
        fills count dB values and runs only while the curve is out of date. */
    template <typename Compute> int request(int kind, float* buffer, int count, Compute&& compute)
    {
        if (buffer == nullptr || count <= 0)
            return 0;
        switch (kind)
        {
        case kFrequencyToPosition:
            return frequencyToPosition_(buffer[0], count);
        case kPositionToFrequency:
            return positionToFrequency_(buffer[0], count);
        case kMagnitudeDb:
            if (count > kCapacity)
                return 0;
            if (changed_ || count != cachedCount_)
            {
                compute(values_, count);
                cachedCount_ = count;
                changed_ = false;
            }
            for (int i = 0; i < count; ++i)
                buffer[i] = values_[i];
            return count;
        default:
            return 0;
        }
    }

private:
    static int frequencyToPosition_(float frequencyHz, int count) noexcept;
    static int positionToFrequency_(float position, int count) noexcept;

    float values_[kCapacity] = {};
    int cachedCount_ = 0;
    bool changed_ = true;
};
