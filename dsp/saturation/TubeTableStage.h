#pragma once

#include "dsp/filters/FirstOrderSection.h"

#include <string>
#include <vector>

/** One curve of the stored triode plate curves: where its segments start in
    the curve file, how many there are, the segment width multiplier k (the
    width is 0.25 k volts), and the stage's small-signal gain, input
    capacitance (farads) and quiescent plate voltage. */
struct TubeModelIndexEntry
{
    int fileOffset;
    int segmentCount;
    int widthMultiplier;
    float gain;
    float inputCapacitance;
    float quiescentLevel;
};

constexpr int kTubeModelIndexSize = 1020;

/** Entry 60 e + 10 s + l (configuration e, supply step s, load step l), or
    null outside the table. */
const TubeModelIndexEntry* tubeModelIndexEntry(int index) noexcept;
/** The byte size of the curve file the index describes. */
int tubeCurveFileSize() noexcept;

/** A complete common-cathode triode stage: a transfer curve from the curve
    file, chosen by plate and cathode resistor, supply and load, between an
    input section (the cathode bypass shelf) and an output section (the
    coupling capacitor into the load, a high-pass with time constant Cc RL).
    The curve maps the grid signal from -12 V upwards to the plate voltage
    and is flat beyond both ends.

    A stage without a loaded curve leaves its samples unchanged. Loading
    reads the whole curve before it replaces the present one, so a missing,
    short or corrupt file leaves the stage as it was and lastError() says
    why. loadTubeModel allocates: call it outside processing. */
class TubeTableStage
{
public:
    static constexpr float kUnlistedResult = 1500.0f;
    static constexpr const char* kDefaultCurveFile = "/tube.bin";

    TubeTableStage();

    /** Where the curve file is read from ("/tube.bin" unless set). */
    void setCurveFile(std::string path) { curveFile_ = std::move(path); }

    /** Selects and reads the curve and designs both sections. Returns 1500
        for a (Ra, Rk) pair outside the configurations, else 0. */
    float loadTubeModel(float ra, float rk, float v, float rl, float cc, float ck, float rb);
    void setSampleRate(float sampleRate) noexcept;

    /** In place: input section per 32 samples, the curve per sample, output
        section per 32 samples (a shorter tail sample by sample). */
    void process(float* samples, int count) noexcept;

    /** Of the selected entry; 0 before a listed pair was given. */
    float inputCapacitance() const noexcept;
    /** From the gains at 600 kOhm and 300 kOhm: 600000 (1 - r) / (r - 2). */
    float outputImpedance() const noexcept;
    float loadingFactor() const noexcept;

    bool hasCurve() const noexcept { return !curve_.empty(); }
    int baseIndex() const noexcept { return baseIndex_; }
    int index() const noexcept { return index_; }
    float upperBound() const noexcept { return upperBound_; }
    float topValue() const noexcept { return topValue_; }
    const std::string& lastError() const noexcept { return lastError_; }
    const FirstOrderSection& inputSection() const noexcept { return inputSection_; }
    const FirstOrderSection& outputSection() const noexcept { return outputSection_; }

    /** The configuration e of a (Ra, Rk) pair, -1 when it is not listed. */
    static int configurationOf(float ra, float rk) noexcept;
    /** The entry index for configuration e, supply v and load rl. */
    static int entryIndex(int configuration, float v, float rl) noexcept;

private:
    void designSections_() noexcept;
    float shape_(float x) const noexcept;
    bool readCurve_(const TubeModelIndexEntry& entry);

    float sampleRate_ = 44100.0f;
    FirstOrderSection inputSection_;
    FirstOrderSection outputSection_;
    float ra_ = 100000.0f;
    float rk_ = 1000.0f;
    float rl_ = 1000000.0f;
    float cc_ = 2.2e-8f;
    float ck_ = -1.0f;
    float rb_ = -1.0f;
    int baseIndex_ = -1;
    int index_ = -1;
    float upperBound_ = 0.0f;
    float topValue_ = 0.0f;
    float width_ = 0.25f;
    float inverseWidth_ = 4.0f;
    std::vector<float> curve_;
    std::string curveFile_ = kDefaultCurveFile;
    std::string lastError_;
};
