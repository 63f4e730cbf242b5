// Draws the product editor the way a host shows it and writes one PNG per view:
//
//   vantor_editor_snapshot [output-folder]
//
// Each revision in left/right and in mid/side mode, with a steady sine running through the core
// so the meters show a level, at zoom 150 (left/right also at 50, 100 and 200); the editor with its value
// labels shown and with its preferences window open; the toolbar's preset menu, its menu at the right and the
// banks-and-presets panel; and a panel with scribble notes. The data folders live below the output folder,
// laid out as the installer lays them out.

#include "Tavis/TavisBanksAndPresetsPanel.h"
#include "Tavis/TavisPopupMenuLookAndFeel.h"
#include "Tavis/TavisResources.h"
#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/Editor.h"
#include "tools/productrun/ProductRun.h"
#include "vj/core/PluginResources.h"
#include "vj/presets/PresetManager.h"

#include <iostream>

namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kSnapshotBlockSize = 480;

/** A second of a 1 kHz sine at the given peak level into both channels. */
void runSine(juce::AudioProcessor& processor, float peakDb, double& phase)
{
    juce::AudioBuffer<float> buffer(2, kSnapshotBlockSize);
    juce::MidiBuffer midi;
    const float gain = juce::Decibels::decibelsToGain(peakDb);
    for (int block = 0; block < (int)kSampleRate / kSnapshotBlockSize; ++block)
    {
        for (int i = 0; i < kSnapshotBlockSize; ++i)
        {
            const float sample = gain * (float)std::sin(phase);
            phase += juce::MathConstants<double>::twoPi * 1000.0 / kSampleRate;
            buffer.setSample(0, i, sample);
            buffer.setSample(1, i, sample * 0.7f);
        }
        processor.processBlock(buffer, midi);
    }
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

/** Opens the menu on the display, draws its window and closes it again. A menu closes itself soon
    when no window of the process has the focus, so it is drawn before any message runs. */
juce::Image snapshotOfMenu(juce::PopupMenu menu, float scale)
{
    menu.setLookAndFeel(&TavisPopupMenuLookAndFeel::getSharedInstance());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({100, 100, 1, 1}));
    juce::Image image;
    if (auto* window = juce::Component::getCurrentlyModalComponent())
        image = window->createComponentSnapshot(window->getLocalBounds(), true, scale);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File output(argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1])
                                     : juce::File(VANTOR_SNAPSHOT_DIR));
    ProductRun run;
    if (!run.start(output, kSampleRate, kSnapshotBlockSize))
        return 1;
    auto& processor = run.processor;
    auto* const core = run.core;
    auto* const editor = run.editor;

    const float scale = 1.5f;
    double phase = 0.0;
    int written = 0;
    const char* const revisions[] = {"vu", "xt", "a"};
    for (int revision = 0; revision < 3; ++revision)
    {
        for (const bool midSide : {false, true})
        {
            core->setParameterValue({0, "revision"}, (float)revision, true, nullptr);
            core->setParameterValue({0, "mid_side_mode"}, midSide ? 1.0f : 0.0f, true, nullptr);
            runSine(*processor, -12.0f, phase);
            editor->updateMeters();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            // every view at 150 %; left/right also at the smallest, plain and largest zoom
            for (const int zoom : {150, 50, 100, 200})
            {
                if (midSide && zoom != 150)
                    continue;
                const auto file = output.getChildFile(juce::String("editor-") + revisions[revision] +
                                                      (midSide ? "-mid-side" : "-left-right") + "-zoom" +
                                                      juce::String(zoom) + ".png");
                if (!writePng(
                        editor->createComponentSnapshot(editor->getLocalBounds(), true, (float)zoom / 100.0f),
                        file))
                {
                    std::cerr << "cannot write " << file.getFullPathName() << "\n";
                    return 1;
                }
                ++written;
            }
        }
    }

    // The value labels show while a knob turns.
    core->setParameterValue({0, "revision"}, 2.0f, true, nullptr);
    core->setParameterValue({0, "mid_side_mode"}, 0.0f, true, nullptr);
    for (const auto* name : {"out_gain", "in_level", "harmonics"})
        core->beginParameterGesture({0, name}, true);
    const auto labelsFile = output.getChildFile("editor-value-labels-zoom150.png");
    if (!writePng(editor->createComponentSnapshot(editor->getLocalBounds(), true, scale), labelsFile))
        return 1;
    ++written;
    for (const auto* name : {"out_gain", "in_level", "harmonics"})
        core->endParameterGesture({0, name}, true);

    core->setParameterValue({0, "revision"}, 1.0f, true, nullptr);
    auto* window = editor->getPreferencesWindow();
    window->setVisible(true);
    window->setTopLeftPosition((editor->getWidth() - window->getWidth()) / 2,
                               (editor->getHeight() - window->getHeight()) / 2);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    const auto preferencesFile = output.getChildFile("editor-preferences-zoom150.png");
    if (!writePng(editor->createComponentSnapshot(editor->getLocalBounds(), true, scale), preferencesFile))
        return 1;
    ++written;
    window->setVisible(false);

    // Presets of bank 0 for the preset menu, the second one loaded.
    auto* presets = vj::PluginResources::getInstance()->getPresetManager();
    for (const auto* name : {"Gentle Bus", "Vocal Lift", "Drum Smash"})
    {
        vj::PresetManager::PresetData data;
        data.name = name;
        data.productName = presets->getProductName();
        core->writeState(data.content, vj::PluginCore::kPresetState);
        presets->storePresetData(true, 0, -1, data);
    }
    core->loadPreset(*presets, 0, presets->getNumPresets(0) - 2);
    const struct
    {
        const char* file;
        juce::PopupMenu menu;
    } menus[] = {
        {"toolbar-preset-menu-zoom150.png", editor->getToolbar().getPresetActions().createPresetMenu(false)},
        {"toolbar-burger-menu-zoom150.png", editor->getToolbar().createBurgerMenu(false)}};
    for (const auto& shown : menus)
    {
        const auto image = snapshotOfMenu(shown.menu, scale);
        if (!image.isValid() || !writePng(image, output.getChildFile(shown.file)))
        {
            std::cerr << "cannot draw " << shown.file << "\n";
            return 1;
        }
        ++written;
    }

    auto& preferenceSet = *vj::PluginResources::getInstance()->getPreferences();
    preferenceSet.setValue(TavisResources::kShowScribbles, true, false, true);
    const auto area = editor->getContentArea();
    core->addScribble("Slower attack on the kick", area.getCentre() + juce::Point<int>(-250, -40), 29.5f);
    core->addScribble("Bus: -3 dB GR at most", area.getCentre() + juce::Point<int>(180, 60), 23.25f);
    core->addScribble("ask Mia!", area.getCentre() + juce::Point<int>(-60, 90), 42.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    if (!writePng(editor->createComponentSnapshot(editor->getLocalBounds(), true, scale),
                  output.getChildFile("editor-scribbles-zoom150.png")))
        return 1;
    ++written;

    // The banks-and-presets panel of the family's banks mode, on the loaded preset.
    {
        TavisToolbar::BanksAndPresetsPanel panel(*core);
        panel.getPresetManagerComponent().selectPresetById(core->getSetup()->getSourcePresetId());
        if (!writePng(panel.createComponentSnapshot(panel.getLocalBounds(), true, scale),
                      output.getChildFile("toolbar-banks-and-presets-panel-zoom150.png")))
            return 1;
        ++written;
    }

    run.content.reset();
    processor->releaseResources();
    processor.reset();
    std::cout << "wrote " << written << " editor images into " << output.getFullPathName() << "\n";
    return 0;
}
