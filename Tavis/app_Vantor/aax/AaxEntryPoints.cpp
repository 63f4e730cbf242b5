#include "Tavis/app_Vantor/aax/AaxPluginLayer.h"

// The exports an AAX host looks up in the plug-in library. Opaque host and definition objects are
// passed as void pointers: this layer never dereferences them.
#define VANTOR_ACF_EXPORT extern "C" __attribute__((visibility("default")))

VANTOR_ACF_EXPORT std::int32_t ACFStartup(void* /*host*/)
{
    return AaxPluginLayer::instance().startup();
}

VANTOR_ACF_EXPORT std::int32_t ACFShutdown(void* /*host*/)
{
    return AaxPluginLayer::instance().shutdown();
}

VANTOR_ACF_EXPORT std::int32_t ACFCanUnloadNow(void* /*host*/)
{
    return AaxPluginLayer::instance().canUnloadNow();
}

VANTOR_ACF_EXPORT std::int32_t ACFGetSDKVersion(std::uint64_t* sdkVersion)
{
    if (sdkVersion == nullptr)
        return AcfResult::invalidPointer;

    *sdkVersion = 0;
    return AcfResult::notImplemented;
}

VANTOR_ACF_EXPORT std::int32_t ACFRegisterPlugin(void* /*host*/, void** pluginDefinition)
{
    if (pluginDefinition == nullptr)
        return AcfResult::invalidPointer;

    *pluginDefinition = nullptr;
    return AcfResult::notImplemented;
}

VANTOR_ACF_EXPORT std::int32_t ACFRegisterComponent(void* /*host*/, std::uint32_t /*index*/,
                                                    void** componentDefinition)
{
    if (componentDefinition == nullptr)
        return AcfResult::invalidPointer;

    *componentDefinition = nullptr;
    return AcfResult::notImplemented;
}

VANTOR_ACF_EXPORT std::int32_t ACFGetClassFactory(void* /*host*/, const void* /*classId*/,
                                                  const void* /*interfaceId*/, void** factory)
{
    if (factory == nullptr)
        return AcfResult::invalidPointer;

    *factory = nullptr;
    return AcfResult::noInterface;
}
