/*
 * Builds a fresh data tree from paths fixed at compile time, then brings up the processor and its
 * editor against it. Each stage needs the one before, so the first failure ends the start.
 */
#include "tools/productrun/ProductRun.h"

#include "vj/core/base/Folders.h"

#include <iostream>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
bool layOutInstallation(const juce::File& root)
{
    // Clears what an earlier run left, so files dropped from the sources can't linger; anything
    // kept in this folder is lost.
    root.deleteRecursively();
    vj::setDataRootForTesting(root);
    const auto installation = vj::getCommonApplicationDataRoot().getChildFile("Vireon/Tavi Vantor");
    if (!installation.createDirectory())
        return false;
    // Each file lands directly in the installation folder under its own name; the first failed
    // copy abandons the layout half done.
    for (const auto* path : {VANTOR_INSTALLATION_INFO, VANTOR_FACTORY_PRESETS_DB, VANTOR_MAIN_ARCHIVE})
        if (!juce::File(path).copyFileTo(installation.getChildFile(juce::File(path).getFileName())))
            return false;
    return juce::File(VANTOR_ASSET_BOX_DIR).copyDirectoryTo(installation.getChildFile("assets_box"));
}
} // namespace

bool ProductRun::start(const juce::File& output, double sampleRate, int blockSize)
{
    if (!output.createDirectory() || !layOutInstallation(output.getChildFile("data-root")))
    {
        std::cerr << "cannot lay out the data folders below " << output.getFullPathName() << "\n";
        return false;
    }

    processor.reset(createPluginFilter());
    // A non-owning view of the object processor holds; the cast gives null for any other processor
    // type.
    core = dynamic_cast<Core*>(processor.get());
    if (core == nullptr)
    {
        std::cerr << "the plug-in started without its resources\n";
        return false;
    }
    processor->setPlayConfigDetails(2, 2, sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);

    content.reset(core->createEditorContent());
    editor = dynamic_cast<Editor*>(content.get());
    if (editor == nullptr)
    {
        std::cerr << "the editor request gave " << content->getName() << "\n";
        return false;
    }
    return true;
}
