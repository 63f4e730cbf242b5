// Creates the VST2 plug-in the way a host does, through its entry point, without JUCE's hosting:
// JUCE's VST2 module list is not safe for two threads that load the same plug-in at once.
#define FST2VST 1
#include <pluginterfaces/fst/fst.h>

#include "tests/host/TwoThreadsAtOnce.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <vector>

namespace
{
using EntryPoint = AEffect* (*)(audioMasterCallback);

t_fstPtrInt hostCallback(AEffect*, int opcode, int, t_fstPtrInt, void* const, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

t_fstPtrInt dispatch(AEffect* effect, int opcode, int index = 0, t_fstPtrInt value = 0, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, nullptr, opt);
}

/** Output energy of a sine through the effect after its first 4096 samples. */
double sineEnergy(AEffect* effect)
{
    constexpr int blockSize = 512;
    std::vector<float> in[2], out[2];
    for (auto* channels : {in, out})
        for (int c = 0; c < 2; ++c)
            channels[c].resize(blockSize);
    float* ins[] = {in[0].data(), in[1].data()};
    float* outs[] = {out[0].data(), out[1].data()};
    double energy = 0.0;
    for (int start = 0; start < 8192; start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                in[c][(size_t)i] = 0.5f * (float)std::sin(0.06 * (start + i));
        effect->processReplacing(effect, ins, outs, blockSize);
        if (start >= 4096)
            for (int i = 0; i < blockSize; ++i)
                energy += (double)out[0][(size_t)i] * out[0][(size_t)i];
    }
    return energy;
}

// Hosts create plug-ins on threads of their own, several at once: with no instance alive before, two
// created at the same moment must both come up as the product, neither as the silent fallback.
TEST(Vst2ConcurrentCreation, TwoInstancesCreatedAtOnceOnTwoThreadsAreBothTheProduct)
{
    // Held for the whole test, as a host keeps a plug-in's library loaded.
    void* library = dlopen(VANTOR_TEST_VST2_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);

    for (int round = 0; round < 30; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        AEffect* effects[2] = {};
        runOnTwoThreadsAtOnce(
            [&](int t)
            {
                if (auto* effect = entry(hostCallback))
                {
                    dispatch(effect, effOpen);
                    dispatch(effect, effSetSampleRate, 0, 0, 48000.0f);
                    dispatch(effect, effSetBlockSize, 0, 512);
                    dispatch(effect, effMainsChanged, 0, 1);
                    effects[t] = effect;
                }
            });

        for (int t = 0; t < 2; ++t)
        {
            ASSERT_NE(effects[t], nullptr);
            EXPECT_GT(sineEnergy(effects[t]), 1.0) << "instance " << t << " is silent";
        }
        for (auto* effect : effects)
        {
            dispatch(effect, effMainsChanged, 0, 0);
            dispatch(effect, effClose);
        }
    }
    dlclose(library);
}
} // namespace
