// Counts heap traffic through the global operator new and delete of this test
// binary while a scope is open, to show that the processing calls allocate
// and free nothing.
#include "dsp/dynamics/LevelCompressorCore.h"
#include "dsp/spectral/ImpulseConvolver.h"
#include "dsp/spectral/PartitionedConvolution.h"
#include "dsp/spectral/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Gates the counter, so that the heap use of the test framework and of the set-up code stays out
// of the result. Both atomics are constant-initialised and can be read by an operator new that
// runs during static initialisation.
std::atomic<bool> counting{false};
std::atomic<int> heapCalls{0};

// Gives null when malloc fails and leaves the reaction to the caller: the throwing operator new
// turns it into bad_alloc, the nothrow forms pass it on.
void* countedAllocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing operator new would take for exhausted memory,
    // so an empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

// The replaced operator new takes its memory from malloc, so free is its match; GCC sees only the
// inlined new-expression and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void countedFree(void* pointer) noexcept
{
    // Deleting a null pointer releases nothing and is not counted.
    if (pointer != nullptr && counting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    std::free(pointer);
}
#pragma GCC diagnostic pop

} // namespace

// Replaces the operator for the whole binary, so allocations made inside the library code under
// test are counted too. Only traffic through these operators is seen; a direct malloc call does
// not pass here.
void* operator new(std::size_t size)
{
    if (void* p = countedAllocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Forwards to the single-object form, so an array allocation counts once and throws in the
    // same way.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void operator delete(void* p) noexcept
{
    countedFree(p);
}
void operator delete[](void* p) noexcept
{
    countedFree(p);
}
// The sized forms drop the size, since free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    countedFree(p);
}

namespace
{

// Heap calls made by `work`, which runs with counting on.
template <typename Work> int heapCallsDuring(Work work)
{
    // The count is cleared before the gate opens and read after it closes. The gate is global:
    // heap calls of other threads during the work would count as well.
    heapCalls.store(0);
    counting.store(true);
    work();
    counting.store(false);
    return heapCalls.load();
}

// Samples run 1, 1/2, 1/3 and so on, so the response is nonzero over its whole length.
std::vector<float> decaying(int length)
{
    std::vector<float> h(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        h[static_cast<size_t>(i)] = 1.0f / static_cast<float>(1 + i);
    return h;
}

TEST(RealtimeAllocation, TheCounterSeesHeapTraffic)
{
    // Two allocations, the vector object and its storage for ten ints, and the two matching frees
    // make 4. Without this check, a counter that never counted would let the zero expectations
    // below pass.
    EXPECT_EQ(heapCallsDuring([] { auto v = std::make_unique<std::vector<int>>(10); }), 4);
}

TEST(RealtimeAllocation, ConvolverInstallsCrossfadesRetiresAndResetsWithoutTheHeap)
{
    ImpulseConvolver convolver;
    convolver.setSampleRate(96000.0f, 2);
    convolver.setCrossfadeTime(0.01f);
    const std::vector<float> h = decaying(20000);
    const float* pair[2] = {h.data(), h.data()};
    ASSERT_TRUE(convolver.loadImpulse(pair, 20000, 44100.0f));
    SampleBlock blocks[2];
    blocks[0].fill(SampleBlock::kFillNoise);
    blocks[1].fill(SampleBlock::kFillNoise);
    // The first block after a load is counted on its own, with the same blocks as input and
    // output.
    EXPECT_EQ(heapCallsDuring([&] { convolver.processBlock(blocks, blocks); }), 0);
    // The loads stay outside the counted scope, as only processing and reset have to do without
    // the heap.
    for (int load = 0; load < 3; ++load)
        ASSERT_TRUE(convolver.loadImpulse(pair, 20000, 44100.0f));
    EXPECT_EQ(heapCallsDuring(
                  [&]
                  {
                      for (int i = 0; i < 2000; ++i) // installs, crossfades twice, retires
                          convolver.processBlock(blocks, blocks);
                      convolver.reset();
                  }),
              0);
    // The reset at the end of the counted work leaves the convolver playing.
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kPlaying);
}

TEST(RealtimeAllocation, BlockProcessorsRunWithoutTheHeap)
{
    PartitionedConvolution convolution;
    const int factors[] = {8, 8};
    ASSERT_TRUE(convolution.configure(32, 3, factors, 30000, 32));
    // The length matches the 30000 samples given to configure above.
    const std::vector<float> h = decaying(30000);
    convolution.loadImpulse(h.data());
    auto analyzer = std::make_unique<SpectrumAnalyzer>(20000.0f);
    LevelCompressorCore compressor;
    compressor.useExponentialMode();
    compressor.attack = 0.9f;
    compressor.release = 0.999f;
    compressor.threshold = 0.1f;
    SampleBlock blocks[3];
    for (auto& block : blocks)
        block.fill(SampleBlock::kFillNoise);
    SampleBlock out[2];
    EXPECT_EQ(heapCallsDuring(
                  [&]
                  {
                      // Many blocks run, so that work a processor does only once in several blocks
                      // would be counted too.
                      for (int i = 0; i < 500; ++i)
                      {
                          convolution.process(blocks[0].data(), blocks[0].data());
                          analyzer->pushBlock(blocks);
                          compressor.process(out, blocks, 0);
                      }
                  }),
              0);
}

} // namespace
