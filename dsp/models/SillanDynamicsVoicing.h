#pragma once

class SillanDeboxBand;
class SillanDeEsser;
class TEffect;

/** The voicings and controls of the vocal strip's multiband and compressor sections.

    The multiband models set the de-box band's ratio, times and band Q and the de-esser's detector
    times. The compressor section drives a FET compressor and an optical compressor, both library
    models, only through their parameters, found by name in their tables: both always receive every
    setting, whichever is active. A compressor that is missing (null) or lacks a parameter is skipped. */
class SillanDynamicsVoicing
{
public:
    struct MultibandModel
    {
        float ratio;
        float exponent;
        float deboxAttackSeconds;
        float deboxReleaseSeconds;
        float bandQ;
        float detectorAttackSeconds;
        float detectorReleaseSeconds;
    };

    static constexpr int kMultibandModelCount = 6;
    static constexpr int kCompressorModelCount = 5;

    /** The multiband model's settings (model clamped to 0..5). */
    static const MultibandModel& multibandModel(int model) noexcept;
    /** Applies a multiband model to the de-box band and both de-esser detectors. */
    static void applyMultibandModel(SillanDeboxBand& band, SillanDeEsser& deEsser, int model) noexcept;

    /** Binds the two compressors and finds their parameters; applies nothing. Not on the audio thread. */
    void attach(TEffect* fetCompressor, TEffect* optoCompressor);

    /** Compressor model 0, then the inner start settings of both compressors. */
    void applyStartSettings() noexcept;

    /** Selects the model (integer part, clamped to 0..4): the active compressor, its voicing and the
        attack/release base, then the time update. */
    void setCompressorModel(float model) noexcept;
    /** The amount (0..24 dB, with its position 0..1) as the FET's input and output and the opto's peak
        reduction and gain. */
    void setAmount(float amountDb, float position) noexcept;
    /** The time position (0..1): FET attack 0.7 T + B and release B - 0.7 T (positions), opto time
        constant modifier 2 T - 1. */
    void setTime(float position) noexcept;
    /** The low-frequency sensitivity position (0..1) of both key filters. */
    void setLfSensitivity(float position) noexcept;
    /** The output level in dB of both compressors. */
    void setLevelDb(float levelDb) noexcept;

    /** The compressor the section runs, or null when that model is missing. */
    TEffect* activeCompressor() const noexcept { return active_; }
    int compressorModel() const noexcept { return model_; }
    float timeBase() const noexcept { return base_; }

private:
    enum FetParameter
    {
        kFetInput,
        kFetOutput,
        kFetAttack,
        kFetRelease,
        kFetRatio,
        kFetSideInput,
        kFetSideOutput,
        kFetSideAttack,
        kFetSideRelease,
        kFetSideRatio,
        kFetMode,
        kFetParallel,
        kFetMeterCalibration,
        kFetMeterCeiling,
        kFetRevision,
        kFetMasterInLevel,
        kFetMasterOutput,
        kFetHarmonics,
        kFetLfSens,
        kFetOversampling,
        kFetParameterCount
    };

    enum OptoParameter
    {
        kOptoGain,
        kOptoPeakReduction,
        kOptoCompLimit,
        kOptoSideGain,
        kOptoSidePeakReduction,
        kOptoSideCompLimit,
        kOptoModel,
        kOptoInLevel,
        kOptoMidSideMode,
        kOptoSidechain,
        kOptoParallel,
        kOptoOutput,
        kOptoMeterCalibration,
        kOptoMeterCeiling,
        kOptoHarmonics,
        kOptoOversampling,
        kOptoTimeConstantModifier,
        kOptoParameterCount
    };

    void setFet_(FetParameter parameter, float value) noexcept;
    void setFetPosition_(FetParameter parameter, float position) noexcept;
    void setOpto_(OptoParameter parameter, float value) noexcept;
    void setOptoPosition_(OptoParameter parameter, float position) noexcept;
    void applyTime_() noexcept;

    TEffect* fet_ = nullptr;
    TEffect* opto_ = nullptr;
    TEffect* active_ = nullptr;
    int fetIndex_[kFetParameterCount] = {};
    int optoIndex_[kOptoParameterCount] = {};
    int model_ = 0;
    float time_ = 0.5f;
    float base_ = 0.5f;
};
