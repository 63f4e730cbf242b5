// The VST3 entry point: JUCE's factory (built as juceGetPluginFactory), with every component it
// makes wrapped in a BlockSplittingComponent, and every instance made under a FormatEntryGuard.
//
// JUCE's wrapper copies each host block into buffers sized for the maximum block the host gave in
// setupProcessing, before the processor sees the block: a host that sends a longer block anyway
// would make it write past them. The wrapping component hands such a block to the wrapper in
// pieces of at most that maximum.
#include "Tavis/app_Vantor/FormatEntryGuard.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#undef GetPluginFactory

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

// A host gets the plug-in through GetPluginFactory, which hands out one shared factory for as long
// as references to it remain. Its createInstance has JUCE's factory make the object and wraps it
// only if it offers both the component and the audio processor interface. The wrapper forwards
// calls to JUCE's object, keeps the block limit and sample size that setupProcessing accepted, and
// uses them in process to cut long blocks. Both classes count their own references and hold
// references on the JUCE objects behind them until they are destroyed.
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

namespace
{
using namespace Steinberg;

bool sameIid(const TUID a, const TUID b)
{
    return FUnknownPrivate::iidEqual(a, b);
}

/** A component in front of JUCE's: everything goes to JUCE's component, but a block longer than
    the prepared maximum is processed in pieces. Interfaces other than the component and the
    audio processor are JUCE's own. */
class BlockSplittingComponent final : public Vst::IComponent, public Vst::IAudioProcessor
{
public:
    /** Takes over one reference of each. */
    BlockSplittingComponent(Vst::IComponent* juceComponent, Vst::IAudioProcessor* juceProcessor)
        : component(juceComponent), processor(juceProcessor)
    {
    }

    // Runs from release when the last reference goes, and gives back the two references taken over
    // in the constructor.
    ~BlockSplittingComponent()
    {
        processor->release();
        component->release();
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // FUnknown is inherited through both bases, so it is answered through IComponent every
        // time. Callers that compare FUnknown pointers to tell objects apart then see one
        // identity.
        if (sameIid(iid, FUnknown::iid) || sameIid(iid, IPluginBase::iid) ||
            sameIid(iid, Vst::IComponent::iid))
        {
            addRef();
            *obj = static_cast<Vst::IComponent*>(this);
            return kResultOk;
        }
        // The processor base lies at another address than the component base, so this needs its
        // own cast.
        if (sameIid(iid, Vst::IAudioProcessor::iid))
        {
            addRef();
            *obj = static_cast<Vst::IAudioProcessor*>(this);
            return kResultOk;
        }
        // What JUCE's component returns here is counted by JUCE's object; the wrapper's own count
        // does not change.
        return component->queryInterface(iid, obj);
    }

    uint32 PLUGIN_API addRef() override { return ++references; }

    uint32 PLUGIN_API release() override
    {
        // The count is kept in a local because the member no longer exists once the object has
        // deleted itself.
        const uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // IComponent
    tresult PLUGIN_API initialize(FUnknown* context) override { return component->initialize(context); }
    tresult PLUGIN_API terminate() override { return component->terminate(); }
    tresult PLUGIN_API getControllerClassId(TUID classId) override
    {
        return component->getControllerClassId(classId);
    }
    tresult PLUGIN_API setIoMode(Vst::IoMode mode) override { return component->setIoMode(mode); }
    int32 PLUGIN_API getBusCount(Vst::MediaType type, Vst::BusDirection dir) override
    {
        return component->getBusCount(type, dir);
    }
    tresult PLUGIN_API getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                  Vst::BusInfo& bus) override
    {
        return component->getBusInfo(type, dir, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo(Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return component->getRoutingInfo(inInfo, outInfo);
    }
    tresult PLUGIN_API activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                   TBool state) override
    {
        return component->activateBus(type, dir, index, state);
    }
    tresult PLUGIN_API setActive(TBool state) override { return component->setActive(state); }
    tresult PLUGIN_API setState(IBStream* state) override { return component->setState(state); }
    tresult PLUGIN_API getState(IBStream* state) override { return component->getState(state); }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        return processor->setBusArrangements(inputs, numIns, outputs, numOuts);
    }
    tresult PLUGIN_API getBusArrangement(Vst::BusDirection dir, int32 index,
                                         Vst::SpeakerArrangement& arr) override
    {
        return processor->getBusArrangement(dir, index, arr);
    }
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override
    {
        return processor->canProcessSampleSize(symbolicSampleSize);
    }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }
    // The limit and sample size are stored only once JUCE's processor has accepted the setup, so
    // after a refusal the earlier values stay in force.
    tresult PLUGIN_API setupProcessing(Vst::ProcessSetup& setup) override
    {
        const auto result = processor->setupProcessing(setup);
        if (result == kResultOk || result == kResultTrue)
        {
            maxBlockSize = setup.maxSamplesPerBlock;
            sampleBytes =
                setup.symbolicSampleSize == Vst::kSample64 ? sizeof(Vst::Sample64) : sizeof(Vst::Sample32);
        }
        return result;
    }
    tresult PLUGIN_API setProcessing(TBool state) override { return processor->setProcessing(state); }
    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

    tresult PLUGIN_API process(Vst::ProcessData& data) override
    {
        // A limit of 0 means no setup has succeeded yet, and the block passes through whole. So
        // does a block within the limit, including one of zero samples.
        if (maxBlockSize <= 0 || data.numSamples <= maxBlockSize)
            return processor->process(data);
        // offsetBuses_ writes one array entry per bus without checking the bus count, so this test
        // must come before it. A block with too many buses comes out silent.
        if (data.numInputs > kMaxBuses || data.numOutputs > kMaxBuses)
        {
            clearOutputs_(data);
            return kResultOk;
        }

        // Parameter changes and events go with the first piece, where the wrapper reads them.
        Vst::ProcessData piece = data;
        Vst::ProcessContext context;
        if (data.processContext != nullptr)
            context = *data.processContext;
        tresult result = kResultOk;
        // With a maximum of 512, a block of 1200 samples runs as pieces of 512, 512 and 176, with
        // done at 0, 512 and 1024.
        for (int32 done = 0; done < data.numSamples; done += piece.numSamples)
        {
            piece.numSamples = std::min(maxBlockSize, data.numSamples - done);
            // Offsets are taken from the host's own pointers each time, not from the previous
            // piece. Inputs and outputs use separate arrays because both sets must be valid during
            // the same call. A refusal depends on the channel counts, not on done, so it comes
            // before anything has been processed.
            if (!offsetBuses_(data.inputs, data.numInputs, done, pieceInputs, inputPointers) ||
                !offsetBuses_(data.outputs, data.numOutputs, done, pieceOutputs, outputPointers))
            {
                clearOutputs_(data);
                return kResultOk;
            }
            piece.inputs = data.inputs != nullptr ? pieceInputs.data() : nullptr;
            piece.outputs = data.outputs != nullptr ? pieceOutputs.data() : nullptr;
            // The first piece keeps the host's own context pointer; later pieces get the local
            // copy, moved on to where they start.
            if (done > 0)
            {
                piece.inputParameterChanges = nullptr;
                piece.outputParameterChanges = nullptr;
                piece.inputEvents = nullptr;
                piece.outputEvents = nullptr;
                if (data.processContext != nullptr)
                {
                    advance_(context, *data.processContext, done);
                    piece.processContext = &context;
                }
            }
            const auto pieceResult = processor->process(piece);
            // A failing piece does not stop the loop, so the rest of the block is still processed.
            // The last failure is what the host gets back.
            if (pieceResult != kResultOk && pieceResult != kResultTrue)
                result = pieceResult;
        }
        return result;
    }

private:
    static constexpr int32 kMaxBuses = 8;
    // The limit for all buses of one direction together: eight buses of 8 channels just fit, one
    // channel more does not.
    static constexpr int32 kMaxChannels = 64;

    using Buses = std::array<Vst::AudioBusBuffers, kMaxBuses>;
    using Channels = std::array<char*, kMaxChannels>;

    /** The buses with their channel pointers moved on by `offset` samples; false when they do not
        fit the arrays. */
    bool offsetBuses_(const Vst::AudioBusBuffers* buses, int32 count, int32 offset, Buses& pieces,
                      Channels& pointers) const
    {
        int32 used = 0;
        for (int32 b = 0; buses != nullptr && b < count; ++b)
        {
            pieces[b] = buses[b];
            // The 32-bit and 64-bit channel arrays share a union in AudioBusBuffers, so one read
            // serves both formats. Byte pointers let sampleBytes set the step: an offset of 512
            // moves 2048 bytes for floats and 4096 for doubles.
            auto** channels = reinterpret_cast<char**>(buses[b].channelBuffers32);
            if (channels == nullptr)
                continue;
            // Tested before the pointers are written, so a bus that does not fit leaves the array
            // within bounds.
            if (buses[b].numChannels < 0 || used + buses[b].numChannels > kMaxChannels)
                return false;
            for (int32 c = 0; c < buses[b].numChannels; ++c)
                pointers[(size_t)(used + c)] =
                    channels[c] != nullptr ? channels[c] + (size_t)offset * sampleBytes : nullptr;
            // The piece's bus points into the caller's pointer array, which therefore has to stay
            // alive and unchanged until the piece has been processed.
            pieces[b].channelBuffers32 = reinterpret_cast<Vst::Sample32**>(pointers.data() + used);
            used += buses[b].numChannels;
        }
        return true;
    }

    // Silences the host's full block, not just one piece. It walks the host's buses directly, so
    // the bus and channel limits do not apply, and zero bytes are 0.0 in both sample formats.
    void clearOutputs_(Vst::ProcessData& data) const
    {
        for (int32 b = 0; data.outputs != nullptr && b < data.numOutputs; ++b)
        {
            auto** channels = reinterpret_cast<char**>(data.outputs[b].channelBuffers32);
            for (int32 c = 0; channels != nullptr && c < data.outputs[b].numChannels; ++c)
                if (channels[c] != nullptr)
                    std::fill(channels[c], channels[c] + (size_t)data.numSamples * sampleBytes, 0);
        }
    }

    // Works from the block's starting context, so rounding does not build up over the pieces. The
    // musical position counts quarter notes and moves only if it and the tempo are valid: 24000
    // samples at 48000 Hz and 120 bpm add 0.5 * 120 / 60 = 1.
    static void advance_(Vst::ProcessContext& context, const Vst::ProcessContext& start, int32 samples)
    {
        context.projectTimeSamples = start.projectTimeSamples + samples;
        context.continousTimeSamples = start.continousTimeSamples + samples;
        if ((start.state & Vst::ProcessContext::kProjectTimeMusicValid) != 0 &&
            (start.state & Vst::ProcessContext::kTempoValid) != 0 && start.sampleRate > 0.0)
            context.projectTimeMusic =
                start.projectTimeMusic + samples / start.sampleRate * start.tempo / 60.0;
    }

    // Starts at one for the creator, which createInstance gives up once the caller has its own
    // reference.
    std::atomic<uint32> references{1};
    Vst::IComponent* const component;
    Vst::IAudioProcessor* const processor;
    int32 maxBlockSize = 0;
    size_t sampleBytes = sizeof(Vst::Sample32);
    Buses pieceInputs, pieceOutputs;
    // The channel pointers of all buses in one direction, packed one after another and refilled
    // for each piece.
    Channels inputPointers{}, outputPointers{};
};

/** JUCE's factory, whose components come wrapped in a BlockSplittingComponent. */
class BlockSplittingFactory final : public IPluginFactory3
{
public:
    /** Takes over one reference of JUCE's factory. */
    explicit BlockSplittingFactory(IPluginFactory* juceFactory) : factory(juceFactory)
    {
        // Each interface found here carries its own reference. A null pointer later marks the
        // interface as unavailable.
        factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
        factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3));
    }

    ~BlockSplittingFactory()
    {
        for (FUnknown* held : {static_cast<FUnknown*>(factory3), static_cast<FUnknown*>(factory2),
                               static_cast<FUnknown*>(factory)})
            if (held != nullptr)
                held->release();
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        // The newer factory interfaces are offered only if JUCE's factory has them, so a host does
        // not pick one that could only answer kNotImplemented.
        if (sameIid(iid, FUnknown::iid) || sameIid(iid, IPluginFactory::iid) ||
            (sameIid(iid, IPluginFactory2::iid) && factory2 != nullptr) ||
            (sameIid(iid, IPluginFactory3::iid) && factory3 != nullptr))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return ++references; }
    // Defined further down, since it needs the lock and the shared pointer declared after this
    // class.
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override { return factory->getFactoryInfo(info); }
    int32 PLUGIN_API countClasses() override { return factory->countClasses(); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        return factory->getClassInfo(index, info);
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
        return factory2 != nullptr ? factory2->getClassInfo2(index, info) : kNotImplemented;
    }
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override
    {
        return factory3 != nullptr ? factory3->getClassInfoUnicode(index, info) : kNotImplemented;
    }
    tresult PLUGIN_API setHostContext(FUnknown* context) override
    {
        return factory3 != nullptr ? factory3->setHostContext(context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        const FormatEntryGuard guard;
        const auto result = factory->createInstance(cid, iid, obj);
        if (result != kResultOk || obj == nullptr || *obj == nullptr)
            return result;

        auto* made = static_cast<FUnknown*>(*obj);
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        made->queryInterface(Vst::IComponent::iid, reinterpret_cast<void**>(&component));
        made->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
        // An object lacking either interface is returned unwrapped. The reference gained by a
        // query that did succeed is given back first, and the caller keeps the one from
        // createInstance.
        if (component == nullptr || processor == nullptr)
        {
            for (FUnknown* held : {static_cast<FUnknown*>(component), static_cast<FUnknown*>(processor)})
                if (held != nullptr)
                    held->release();
            return result; // the edit controller
        }

        // The wrapper takes over the two queried references, which keep JUCE's object alive when
        // the original one is dropped. The query then adds the caller's reference and the release
        // removes the creator's, leaving a count of one for a component request. If the query
        // fails, that release destroys the wrapper and with it the references it holds.
        auto* wrapped = new BlockSplittingComponent(component, processor);
        made->release();
        const auto answer = wrapped->queryInterface(iid, obj);
        wrapped->release();
        return answer;
    }

private:
    std::atomic<uint32> references{1};
    IPluginFactory* const factory;
    IPluginFactory2* factory2 = nullptr;
    IPluginFactory3* factory3 = nullptr;
};

// Guards liveFactory together with the step of the factory's count to zero.
std::mutex factoryLock;
// Holds no reference of its own, so it does not keep the factory alive; release clears it before
// the object goes.
BlockSplittingFactory* liveFactory = nullptr;

uint32 PLUGIN_API BlockSplittingFactory::release()
{
    // The lock is taken before counting down. Otherwise GetPluginFactory could find the factory
    // after its count reached zero and hand out an object about to be deleted.
    const std::lock_guard<std::mutex> lock(factoryLock);
    const uint32 left = --references;
    if (left == 0)
    {
        if (liveFactory == this)
            liveFactory = nullptr;
        delete this;
    }
    return left;
}
} // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    const std::lock_guard<std::mutex> lock(factoryLock);
    if (liveFactory != nullptr)
    {
        // Every call gives the caller one reference: added here for an existing factory, or the
        // initial one of a new factory.
        liveFactory->addRef();
        return liveFactory;
    }
    // If JUCE gives no factory, the result is null and the next call tries again.
    if (auto* juceFactory = juceGetPluginFactory())
        liveFactory = new BlockSplittingFactory(juceFactory);
    return liveFactory;
}
