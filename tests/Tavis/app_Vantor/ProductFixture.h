#pragma once

#include "Tavis/app_Vantor/Core.h"
#include "vj/core/base/Folders.h"
#include "vj/gui/box/BoxRegistration.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

/** Runs each test below data roots of its own: a fresh user data folder and an installation folder
    laid out as the installer lays it out. */
class ProductTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousRoot = vj::getDataRootForTesting();
        layOutFreshInstallation();
    }

    void TearDown() override
    {
        vj::setDataRootForTesting(previousRoot);
        for (const auto& root : roots)
            root.deleteRecursively();
    }

    /** Moves the data roots to a new folder with a fresh installation whose asset boxes are checked
        afresh: the box folder and the boxes' validity are otherwise fixed once per process. */
    void layOutFreshInstallation()
    {
        vj::box::resetBoxFolderForTesting();
        roots.push_back(previousRoot.getChildFile("product-" + juce::Uuid().toString()));
        vj::setDataRootForTesting(roots.back());
        ASSERT_TRUE(installationFolder().createDirectory());
        for (const auto* path : {VANTOR_INSTALLATION_INFO, VANTOR_FACTORY_PRESETS_DB, VANTOR_MAIN_ARCHIVE})
            ASSERT_TRUE(juce::File(path).copyFileTo(
                installationFolder().getChildFile(juce::File(path).getFileName())));
        ASSERT_TRUE(juce::File(VANTOR_ASSET_BOX_DIR)
                        .copyDirectoryTo(installationFolder().getChildFile("assets_box")));
    }

    static juce::File userFolder()
    {
        return vj::getUserApplicationDataRoot().getChildFile("Vireon/Tavi Vantor");
    }
    static juce::File installationFolder()
    {
        return vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor");
    }

    /** What a host receives from the plug-in entry. */
    static std::unique_ptr<juce::AudioProcessor> createProcessor()
    {
        return std::unique_ptr<juce::AudioProcessor>(createPluginFilter());
    }

    /** The product core behind a processor, or none for the fallback processor. */
    static Core* coreOf(juce::AudioProcessor& processor) { return dynamic_cast<Core*>(&processor); }

private:
    juce::File previousRoot;
    std::vector<juce::File> roots;
};
