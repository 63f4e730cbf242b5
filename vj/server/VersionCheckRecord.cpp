#include "vj/server/VersionCheckRecord.h"

#include "vj/server/ServerSettings.h"

namespace vj
{

juce::String makeNextUpdateKey(const VireonServer::NewProductVersionInfo& reply)
{
    return juce::String("nextUpdateFrom_") + ServerSettings::productVersion + "_To_" + reply.version;
}

namespace VersionCheckRecord
{

std::unique_ptr<juce::PropertiesFile> open(const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    return std::make_unique<juce::PropertiesFile>(file, options);
}

juce::int64 readNextUpdateTime(const juce::PropertiesFile& record, const juce::String& key)
{
    return record.getValue(key).getLargeIntValue();
}

bool isDue(const juce::PropertiesFile& record, const VireonServer::NewProductVersionInfo& reply,
           juce::int64 nowMs)
{
    const auto next = readNextUpdateTime(record, makeNextUpdateKey(reply));
    return next >= 0 && nowMs >= next;
}

} // namespace VersionCheckRecord
} // namespace vj
