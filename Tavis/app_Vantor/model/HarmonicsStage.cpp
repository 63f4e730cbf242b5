#include "Tavis/app_Vantor/model/HarmonicsStage.h"

#include "Tavis/app_Vantor/model/BiquadPair.h"

#include "dsp/FilterDesigns.h"

#include <algorithm>

namespace
{
constexpr float kDriveLowpassDamping = 1.42f; // about Q 0.7
}

HarmonicsStage::HarmonicsStage()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        preFilter[c].sampleRate = sampleRate;
        postFilter[c].sampleRate = sampleRate;
        driveLowpass[c].sampleRate = sampleRate;
        dcHighpass[c].sampleRate = sampleRate;
        preFilter[c].setIdentity();
        postFilter[c].setIdentity();
        driveLowpass[c].setIdentity();
        dcHighpass[c].setIdentity();
    }
    reset();
    clipper.configure(1, 16.0f, -12.0f, 0.0f, 0.0f);
}

void HarmonicsStage::prepare(float newSampleRate, int newChannels)
{
    sampleRate = newSampleRate;
    channels = std::clamp(newChannels, 0, kMaxChannels);
    preFilter[0].sampleRate = sampleRate;
    postFilter[0].sampleRate = sampleRate;
    driveLowpass[0].sampleRate = sampleRate;
    for (auto& hp : dcHighpass)
    {
        hp.sampleRate = sampleRate;
        designFirstOrderHighpass(hp, kDcHighpassHz);
    }
    setVoicing(voicing);
}

void HarmonicsStage::setVoicing(int newVoicing)
{
    voicing = newVoicing;
    float lowpassHz = 3000.0f;
    switch (voicing)
    {
    case 1:
        designLowShelf(preFilter[0], 4.0f, 120.0f, 0.7f, 0.7f);
        designLowShelf(postFilter[0], -4.0f, 120.0f, 0.7f, 0.7f);
        break;
    case 2:
        designPeak(preFilter[0], 2.5f, 65.0f, 0.7f);
        designPeak(postFilter[0], -3.2f, 63.0f, 0.6f);
        break;
    case 4:
        designLowShelf(preFilter[0], 5.0f, 120.0f, 0.7f, 0.7f);
        designLowShelf(postFilter[0], -5.0f, 120.0f, 0.7f, 0.7f);
        lowpassHz = 2000.0f;
        break;
    default:
        preFilter[0].setIdentity();
        postFilter[0].setIdentity();
        break;
    }
    driveLowpass[0].designLowpass(lowpassHz, kDriveLowpassDamping);

    for (int c = 1; c < kMaxChannels; ++c)
    {
        preFilter[c].copySettings(preFilter[0]);
        postFilter[c].copySettings(postFilter[0]);
        driveLowpass[c].copySettings(driveLowpass[0]);
    }
}

void HarmonicsStage::reset()
{
    for (int c = 0; c < kMaxChannels; ++c)
    {
        preFilter[c].reset();
        postFilter[c].reset();
        driveLowpass[c].reset();
        dcHighpass[c].reset();
    }
}

void HarmonicsStage::process(SampleBlock* channelBlocks, float drive)
{
    if (channels == 2)
    {
        // both channels share one voicing: run each pair of sections together
        SampleBlock& left = channelBlocks[0];
        SampleBlock& right = channelBlocks[1];
        processBiquadPair(preFilter[0], preFilter[1], left, right);
        work[0] = left * drive;
        work[1] = right * drive;
        processBiquadPair(driveLowpass[0], driveLowpass[1], work[0], work[1]);
        clipper.processBlock(work[0]);
        clipper.processBlock(work[1]);
        processFirstOrderPair(dcHighpass[0], dcHighpass[1], work[0].data(), work[1].data());
        left += work[0];
        right += work[1];
        processBiquadPair(postFilter[0], postFilter[1], left, right);
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        SampleBlock& x = channelBlocks[c];
        preFilter[c].processBlock(x);
        work[c] = x * drive;
        driveLowpass[c].processBlock(work[c]);
        clipper.processBlock(work[c]);
        dcHighpass[c].processBlock(work[c]);
        x += work[c];
        postFilter[c].processBlock(x);
    }
}
