#pragma once

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"
#include "dsp/models/TableModel.h"
#include "dsp/saturation/Clipper.h"

#include <memory>

/** An enhancer built from a four-band noise-reduction compressor: low (below 80 Hz), mid, and two
    overlapping high bands (above 3 kHz and above 9 kHz) are each compressed hard towards a fixed level and
    soft-clipped, summed (only the two high bands in vocal mode), clipped again and added to the input; the
    result is mixed with the dry signal. Built to be embedded; it has no factory id and no meters. */
class Dolby361 : public TableModel
{
public:
    static constexpr int kMaxChannels = 2;

    enum Parameter
    {
        kDry = 0,
        kVocalMod,
        kCompression,
        kWet,
        kLevel,
        kParameterCount
    };

    /** One band's compressor: the gain max(0.01, 10 - 110 env) follows the band's own output level. */
    struct BandCompressor
    {
        float envelope = 0.0f;
        float attack = 0.0f;
        float release = 0.0f;
        bool fast = false;
        Clipper clipper;

        void prepare(float sampleRate) noexcept;
        void process(SampleBlock& block) noexcept;
        float gain() const noexcept;
    };

    Dolby361();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;

    float drive() const { return drive_; }
    float makeUp() const { return makeUp_; }
    const BandCompressor& band(int channel, int index) const { return processors[channel].bands[index]; }

protected:
    float applyRow(int index, float value, float normalised) override;

private:
    struct ChannelProcessor
    {
        BandCompressor bands[4]; // low, mid, 3 kHz high, 9 kHz high
        BiquadSection lowpass80;
        BiquadSection highpass3k;
        BiquadSection highpass9k;
        Clipper outputClipper;
        bool vocalMod = false;

        ChannelProcessor() noexcept;
        void prepare(float sampleRate) noexcept;
        void reset() noexcept;
        void process(SampleBlock& out, const SampleBlock& in) noexcept;
        bool isFinite() const noexcept;
    };

    ChannelProcessor processors[kMaxChannels];
    SmoothedGain dry;
    SmoothedGain wet;
    SmoothedGain level;
    int vocalMod = 0;
    float drive_ = 1.0f;
    float makeUp_ = 1.0f;
    int numInputs = 1;
    int numOutputs = 1;
};
