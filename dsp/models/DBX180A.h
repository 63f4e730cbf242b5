#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** A parallel enhancer built from a compander encoder: the input is highpassed, pre-emphasised and driven
    into a 2:1 log-domain compressor whose detector follows the compressed signal through a weighting
    filter; the result is added to the dry signal. Built to be embedded; it has no factory id. Every meter
    index reads the first channel's output level. */
class DBX180A : public TableModel
{
public:
    static constexpr int kMaxChannels = 2;
    /** The lowest log level of the detector: the encoder gain is at most e^2.5. */
    static constexpr float kFloorLogLevel = -5.0f;

    enum Parameter
    {
        kDry = 0,
        kWet,
        kCompression,
        kLevel,
        kParameterCount
    };

    struct Encoder
    {
        float sampleRate = 44100.0f;
        FirstOrderSection firstOrderHighpass;
        BiquadSection inputHighpass;
        BiquadSection preEmphasis;
        BiquadSection detectorHighpass;
        BiquadSection detectorWeighting;
        float gain = 0.0f;
        float logLevel = 0.0f;
        float attack = 0.0f;
        float release = 0.0f;

        void prepare(float rate) noexcept;
        void reset() noexcept;
        void process(SampleBlock& out, const SampleBlock& in, float drive, float makeUp) noexcept;
        bool isFinite() const noexcept;
    };

    DBX180A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;

    float drive() const { return drive_; }
    float makeUp() const { return makeUp_; }
    const Encoder& encoder(int channel) const { return encoders[channel]; }

private:
    float applyRow(int index, float value, float normalised) override;
    Encoder encoders[kMaxChannels];
    SmoothedGain dry;
    SmoothedGain wet;
    SmoothedGain level;
    float drive_ = 1.0f;
    float makeUp_ = 1.0f;
    MeterDetector meter;
    int numInputs = 2;
    int numOutputs = 2;
};
