// libFuzzer target: every input is a local settings file, opened as the settings reader opens it
// and read as the preferences and the version-check record read it.

#include "FuzzSupport.h"

#include "vj/core/PreferencesSet.h"
#include "vj/core/base/SettingsFile.h"
#include "vj/server/VersionCheckRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto file = vj::fuzz::temporaryRoot().getChildFile("settings.xml");
    const auto aside = file.getSiblingFile("settings.xml.refused");
    const auto write = [&] { vj::fuzz::requireThat(file.replaceWithData(data, size)); };

    // A refused file is kept aside whole and gives no values; a read one reads back the same
    // values after it is written again.
    write();
    juce::StringPairArray values;
    {
        vj::SettingsFile settings(file, vj::SettingsFile::Saving::onRequest);
        if (settings.getRefusal().isNotEmpty())
        {
            vj::fuzz::requireThat(!file.exists() && aside.getSize() == (juce::int64)size);
            vj::fuzz::requireThat(settings.getAllProperties().size() == 0);
        }
        values = settings.getAllProperties();
        vj::fuzz::requireThat(settings.save());
    }
    {
        vj::SettingsFile reread(file, vj::SettingsFile::Saving::onRequest);
        vj::fuzz::requireThat(reread.getRefusal().isEmpty() && reread.getAllProperties() == values);
    }

    // Preferences: an integer preference holds an int or nothing, whatever the file says.
    write();
    {
        vj::PreferencesSet preferences;
        preferences.registerPreference(1, "meterCalibration", 986000, false);
        preferences.registerPreference(2, "oversamplingEnable", 1, false);
        preferences.registerPreference(3, "showScribbles", true, false);
        preferences.registerPreference(4, "importExportDirectory", "/home", false);
        preferences.setFile(file);
        preferences.load();
        for (int id : {1, 2})
            vj::fuzz::requireThat(preferences.getValue(id).isInt() || preferences.getValue(id).isVoid());
        vj::fuzz::requireThat(preferences.save());
    }

    write();
    vj::VireonServer::NewProductVersionInfo reply;
    reply.isNew = true;
    reply.version = "2.0";
    vj::VersionCheckRecord::isDue(*vj::VersionCheckRecord::open(file), reply,
                                  juce::Time::currentTimeMillis());

    // Each refusal keeps a numbered copy of its own; the next input starts with none.
    file.deleteFile();
    for (const auto& copy :
         file.getParentDirectory().findChildFiles(juce::File::findFiles, false, "settings.xml*.refused"))
        copy.deleteFile();
    return 0;
}
