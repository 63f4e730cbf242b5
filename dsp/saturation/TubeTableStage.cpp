/*
 * Simulates a triode stage as an input filter, a piecewise cubic curve and an output filter in
 * series. loadTubeModel maps the component values to an index entry, reads that entry's curve from
 * disk and then designs both filters, which process() runs around the curve. The filters depend on
 * the stored components and on the sample rate, so a successful load and a rate change both
 * redesign them. The capacitance and impedance queries read the index, not the curve.
 */
#include "dsp/saturation/TubeTableStage.h"

#include "dsp/saturation/TriodeStageDesigns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr float kMu = 96.0f;
constexpr float kRp = 34000.0f;
constexpr float kInputLow = -12.0f;
constexpr int kSupplySteps = 6;
constexpr int kLoadSteps = 10;
constexpr int kEntriesPerConfiguration = kSupplySteps * kLoadSteps;

struct Configuration
{
    float ra, rk;
    int e;
};

// Pairs are matched by exact float equality. 1820 and 1800 ohms share number 13, so 18 rows give
// 17 configurations, and 17 * 60 entries fill the index of 1020.
const Configuration kConfigurations[] = {
    {100000.0f, 820.0f, 0},   {100000.0f, 1000.0f, 1},  {100000.0f, 1500.0f, 2},  {100000.0f, 2200.0f, 3},
    {100000.0f, 2700.0f, 4},  {100000.0f, 3300.0f, 5},  {100000.0f, 4700.0f, 6},  {100000.0f, 10000.0f, 7},
    {100000.0f, 22000.0f, 8}, {100000.0f, 39000.0f, 9}, {150000.0f, 1500.0f, 10}, {150000.0f, 2200.0f, 11},
    {220000.0f, 1500.0f, 12}, {220000.0f, 1820.0f, 13}, {220000.0f, 1800.0f, 13}, {220000.0f, 2200.0f, 14},
    {220000.0f, 2700.0f, 15}, {220000.0f, 3300.0f, 16},
};

// Shifting the bytes together makes the result independent of the host's byte order; memcpy then
// reinterprets the bits without breaking the aliasing rules.
float littleEndianFloat(const unsigned char* p) noexcept
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16 |
                               static_cast<std::uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct FileCloser
{
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
} // namespace

TubeTableStage::TubeTableStage()
{
    inputSection_.setIdentity();
    outputSection_.setIdentity();
}

int TubeTableStage::configurationOf(float ra, float rk) noexcept
{
    for (const Configuration& c : kConfigurations)
        if (c.ra == ra && c.rk == rk)
            return c.e;
    return -1;
}

// Rounds the supply to the nearest 40 V step in 240..440 and the load to the nearest 100 kOhm step
// in 100 kOhm..1 MOhm. Configuration 1 at 300 V into 1 MOhm gives s = 80 / 40 = 2 and l = 9.5 cut
// to 9, so the index is 60 + 20 + 9 = 89.
int TubeTableStage::entryIndex(int configuration, float v, float rl) noexcept
{
    const float supply = std::min(std::max(v, 240.0f), 440.0f);
    const int s = static_cast<int>((supply + 20.0f - 240.0f) / 40.0f);
    const int l =
        std::clamp(static_cast<int>((std::min(rl, 1000000.0f) - 50000.0f) / 100000.0f), 0, kLoadSteps - 1);
    return kEntriesPerConfiguration * configuration + kLoadSteps * s + l;
}

float TubeTableStage::loadTubeModel(float ra, float rk, float v, float rl, float cc, float ck, float rb)
{
    ra_ = ra;
    rk_ = rk;
    rl_ = rl;
    cc_ = cc;
    ck_ = ck;
    rb_ = rb;
    const int e = configurationOf(ra, rk);
    if (e < 0)
    {
        baseIndex_ = -1;
        lastError_ = "No curve for this plate and cathode resistor pair";
        return kUnlistedResult;
    }
    index_ = entryIndex(e, v, rl);
    // The first load step at the same supply, 80 for index 89. outputImpedance() counts its two
    // reference loads from here.
    baseIndex_ = index_ - index_ % kLoadSteps;
    const TubeModelIndexEntry* entry = tubeModelIndexEntry(index_);
    if (entry == nullptr)
    {
        lastError_ = "The curve index has no entry for this stage";
        return 0.0f;
    }
    // A failed read returns 0 just like a success, so callers tell them apart by lastError(),
    // which is cleared only after the curve is in place.
    if (!readCurve_(*entry))
        return 0.0f;
    lastError_.clear();
    width_ = 0.25f * static_cast<float>(entry->widthMultiplier);
    inverseWidth_ = 1.0f / width_;
    upperBound_ = static_cast<float>(entry->widthMultiplier * entry->segmentCount) * 0.25f + kInputLow;
    topValue_ = curve_.back();
    designSections_();
    inputSection_.reset();
    // The output section is seeded instead of reset, because the curve delivers plate voltages
    // around the quiescent level, not around zero.
    outputSection_.x1 = entry->quiescentLevel;
    outputSection_.y1 = 0.0f;
    return 0.0f;
}

bool TubeTableStage::readCurve_(const TubeModelIndexEntry& entry)
{
    if (entry.segmentCount <= 0 || entry.fileOffset < 0 || entry.widthMultiplier <= 0)
    {
        lastError_ = "The curve index entry is malformed";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(curveFile_.c_str(), "rb"));
    if (file == nullptr)
    {
        lastError_ = "Unable to open the tube curve file " + curveFile_;
        return false;
    }
    const size_t bytes = static_cast<size_t>(entry.segmentCount) * 16;
    std::vector<unsigned char> raw(bytes);
    if (std::fseek(file.get(), entry.fileOffset, SEEK_SET) != 0 ||
        std::fread(raw.data(), 1, bytes, file.get()) != bytes)
    {
        lastError_ = "The tube curve file " + curveFile_ + " is too short";
        return false;
    }
    std::vector<float> curve(bytes / 4);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        curve[i] = littleEndianFloat(raw.data() + 4 * i);
        if (!std::isfinite(curve[i]))
        {
            lastError_ = "The tube curve file " + curveFile_ + " holds invalid numbers";
            return false;
        }
    }
    curve_.swap(curve);
    return true;
}

void TubeTableStage::designSections_() noexcept
{
    if (ck_ < 0.0f)
        designPassThrough(inputSection_);
    else
    {
        // d0 exceeds d1 by the cathode feedback term, so the shelf has gain 1 at DC and d0 / d1 at
        // high frequencies. Ra = 100k, Rk = 1k and RL = 1M give 2.441e11 / 1.374e11 = 1.78. A
        // positive rb_ lowers that rise, and rb_ = 0 yields the same section as the branch without
        // it.
        const float d1 = ra_ * rl_ + kRp * (ra_ + rl_);
        const float d0 = (kMu + 1.0f) * rk_ * (ra_ + rl_) + d1;
        if (rb_ < 0.0f)
            inputSection_.designFromAnalog(ck_ * rk_ * d0, d0, ck_ * rk_ * d1, d0);
        else
            inputSection_.designFromAnalog(ck_ * (rk_ + rb_) * d0, d0, ck_ * (rb_ * d0 + rk_ * d1), d0);
    }
    outputSection_.designFromAnalog(cc_ * rl_, 0.0f, cc_ * rl_, 1.0f);
}

void TubeTableStage::setSampleRate(float sampleRate) noexcept
{
    sampleRate_ = sampleRate;
    inputSection_.sampleRate = sampleRate;
    outputSection_.sampleRate = sampleRate;
    designSections_();
}

float TubeTableStage::shape_(float x) const noexcept
{
    const float* c = curve_.data();
    // The negation sends NaN here as well, before it could reach the integer cast. c[3] is the
    // first cubic at t = 0, its value at -12 V.
    if (!(x >= kInputLow))
        return c[3];
    if (x > upperBound_)
        return topValue_;
    const int last = static_cast<int>(curve_.size() / 4) - 1;
    // x equal to upperBound_ would land one past the last segment, hence the min. With a width of
    // 0.5, x = -11.3 gives g = 1 and t = 0.2.
    const int g = std::min(static_cast<int>((x - kInputLow) * inverseWidth_), last);
    const float t = x - kInputLow - static_cast<float>(g) * width_;
    const float* s = c + 4 * g;
    return ((s[0] * t + s[1]) * t + s[2]) * t + s[3];
}

void TubeTableStage::process(float* samples, int count) noexcept
{
    if (curve_.empty())
        return;
    int n = 0;
    for (; n + kBlockSize <= count; n += kBlockSize)
    {
        float* block = samples + n;
        inputSection_.processBlock(block);
        for (int i = 0; i < kBlockSize; ++i)
            block[i] = shape_(block[i]);
        outputSection_.processBlock(block);
    }
    for (; n < count; ++n)
        samples[n] = outputSection_.processSample(shape_(inputSection_.processSample(samples[n])));
}

float TubeTableStage::inputCapacitance() const noexcept
{
    const TubeModelIndexEntry* entry = tubeModelIndexEntry(index_);
    // An unlisted pair sets baseIndex_ to -1 but leaves index_ on the earlier entry, so baseIndex_
    // decides whether the entry still counts.
    return entry != nullptr && baseIndex_ >= 0 ? entry->inputCapacitance : 0.0f;
}

float TubeTableStage::outputImpedance() const noexcept
{
    const TubeModelIndexEntry* at600k = tubeModelIndexEntry(baseIndex_ + 5);
    const TubeModelIndexEntry* at300k = tubeModelIndexEntry(baseIndex_ + 2);
    if (baseIndex_ < 0 || at600k == nullptr || at300k == nullptr || at300k->gain == 0.0f)
        return 0.0f;
    const float r = at600k->gain / at300k->gain;
    // Solves gain = A R / (R + Z) at both loads for Z. Z = 60000 gives r = 2 * 360 / 660 = 1.0909,
    // and the formula returns 60000.
    return 600000.0f * (1.0f - r) / (r - 2.0f);
}

float TubeTableStage::loadingFactor() const noexcept
{
    return (outputImpedance() + rl_) / rl_;
}
