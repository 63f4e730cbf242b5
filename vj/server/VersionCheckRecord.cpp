/*
 * Builds the key for a pair of running and newer versions and compares the time stored under it
 * with the clock.
 */
#include "vj/server/VersionCheckRecord.h"

#include "vj/server/ServerSettings.h"

#include <limits>

namespace vj
{

juce::String makeNextUpdateKey(const VireonServer::NewProductVersionInfo& reply)
{
    return juce::String("nextUpdateFrom_") + ServerSettings::productVersion + "_To_" + reply.version;
}

namespace VersionCheckRecord
{

std::unique_ptr<SettingsFile> open(const juce::File& file)
{
    return std::make_unique<SettingsFile>(file, SettingsFile::Saving::onRequest);
}

juce::int64 readNextUpdateTime(const SettingsFile& record, const juce::String& key)
{
    return record.getInteger(key, 0, std::numeric_limits<juce::int64>::min(),
                             std::numeric_limits<juce::int64>::max());
}

bool isDue(const SettingsFile& record, const VireonServer::NewProductVersionInfo& reply, juce::int64 nowMs)
{
    const auto next = readNextUpdateTime(record, makeNextUpdateKey(reply));
    // With 5000 stored, the version is due from 5000 on; a missing value reads as 0 and is due at
    // once, while -1 fails the first test whatever the time.
    return next >= 0 && nowMs >= next;
}

} // namespace VersionCheckRecord
} // namespace vj
