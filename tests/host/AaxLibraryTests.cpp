/*
 * Loads the built AAX binary afresh for each test and calls its exported C entry points by name,
 * as a host would. The fixture owns the library handle, so function pointers from symbol() are
 * valid only until TearDown closes it. Each test spells out the signatures it calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>

namespace
{
class AaxLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves undefined functions during the load, so a missing one fails here with
        // dlerror's text instead of at a later call.
        handle = dlopen(VANTOR_TEST_AAX_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    // The cast checks nothing: Function must match the real signature, and an absent name gives
    // null.
    template <typename Function> Function* symbol(const char* name)
    {
        return reinterpret_cast<Function*>(dlsym(handle, name));
    }

    void* handle = nullptr;
};

TEST_F(AaxLibraryTest, ExportsEveryEntryPoint)
{
    for (const char* name : {"ACFStartup", "ACFShutdown", "ACFCanUnloadNow", "ACFGetClassFactory",
                             "ACFGetSDKVersion", "ACFRegisterComponent", "ACFRegisterPlugin"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
}

TEST_F(AaxLibraryTest, StartsCreatesTheProcessorAndShutsDown)
{
    using HostCall = std::int32_t(void*);
    auto* startup = symbol<HostCall>("ACFStartup");
    auto* canUnload = symbol<HostCall>("ACFCanUnloadNow");
    auto* shutdown = symbol<HostCall>("ACFShutdown");
    ASSERT_TRUE(startup && canUnload && shutdown);

    EXPECT_EQ(startup(nullptr), 0);
    EXPECT_EQ(canUnload(nullptr), 0);
    EXPECT_EQ(shutdown(nullptr), 0);
    // The first shutdown has already used up the single startup, so this order matters.
    EXPECT_LT(shutdown(nullptr), 0) << "a second shutdown without startup must fail";
}

TEST_F(AaxLibraryTest, AnswersSdkProtocolCallsWithFailureCodes)
{
    using RegisterPlugin = std::int32_t(void*, void**);
    using RegisterComponent = std::int32_t(void*, std::uint32_t, void**);
    using GetClassFactory = std::int32_t(void*, const void*, const void*, void**);
    using GetSdkVersion = std::int32_t(std::uint64_t*);

    // Pointing the variable at itself makes it non-null, so the null check below proves the call
    // cleared it. The 42 in version serves the same purpose.
    void* definition = &definition;
    EXPECT_LT(symbol<RegisterPlugin>("ACFRegisterPlugin")(nullptr, &definition), 0);
    EXPECT_EQ(definition, nullptr);

    definition = &definition;
    EXPECT_LT(symbol<RegisterComponent>("ACFRegisterComponent")(nullptr, 0, &definition), 0);
    EXPECT_EQ(definition, nullptr);

    definition = &definition;
    EXPECT_LT(symbol<GetClassFactory>("ACFGetClassFactory")(nullptr, nullptr, nullptr, &definition), 0);
    EXPECT_EQ(definition, nullptr);

    std::uint64_t version = 42;
    EXPECT_LT(symbol<GetSdkVersion>("ACFGetSDKVersion")(&version), 0);
    EXPECT_EQ(version, 0u);
    EXPECT_LT(symbol<GetSdkVersion>("ACFGetSDKVersion")(nullptr), 0);
}
} // namespace
