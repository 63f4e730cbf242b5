/*
 * Registers the three shared preferences with their defaults: notes shown, a scale of 100 percent,
 * and the path of the user's documents folder, which is looked up at registration rather than
 * fixed in the code.
 */
#include "Tavis/TavisResources.h"

#include "vj/core/PreferencesSet.h"

TavisResources::TavisResources(const Settings& settings) : vj::PluginResources(settings) {}

TavisResources::~TavisResources() = default;

void TavisResources::registerPreferences(vj::PreferencesSet& preferences)
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    preferences.registerPreference(kShowScribbles, "showScribbles", true, true);
    preferences.registerPreference(kUserScalePercent, "userScalePercent", 100, true);
    preferences.registerPreference(kImportExportDirectory, "importExportDirectory",
                                   documents.getFullPathName(), true);
}
