// libFuzzer target: every input is a host or preset state blob, read as the core reads it (with
// and without the VST3 header skip) and loaded through the product's setup in the three modes.

#include "FuzzSupport.h"

#include "vj/core/StateBlob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& product = vj::fuzz::productCore();
    auto& core = product.get();

    for (int mode : {0, 1, 2})
    {
        juce::MemoryBlock before, after;
        core.writeState(before, 0);
        const auto error = core.readState(data, size, mode);
        core.writeState(after, 0);
        vj::fuzz::requireThat(error.isEmpty() || before == after);
    }

    const auto withHeaderSkipped = vj::StateBlob::read(data, size, true);
    if (withHeaderSkipped.element != nullptr)
        product.loadInEveryMode(*withHeaderSkipped.element);
    return 0;
}
