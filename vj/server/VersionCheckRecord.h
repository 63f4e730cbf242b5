#pragma once

#include "vj/core/base/SettingsFile.h"
#include "vj/server/VireonServer.h"

#include <memory>

namespace vj
{

/** "versioncheck.xml": per newer version, when to ask about it again.

    A SettingsFile, saved only when its owner is destroyed after a change; a file the settings
    reader refuses is moved aside and every version counts as due.
    Each key is "nextUpdateFrom_<running version>_To_<newer version>"; its value is -1 for a
    skipped version, or the time in milliseconds since 1970 from which to ask again. A missing
    value, one without leading digits, or a damaged file reads as 0: ask; digits beyond the 64-bit
    range read as its limit.
*/
namespace VersionCheckRecord
{

/** The record's name in the user data folder. */
inline constexpr const char* fileName = "versioncheck.xml";

inline constexpr juce::int64 skipVersion = -1;
inline constexpr juce::int64 reminderDelayMs = 86400000;

std::unique_ptr<SettingsFile> open(const juce::File& file);

juce::int64 readNextUpdateTime(const SettingsFile& record, const juce::String& key);

/** Whether the record allows asking about the reply's version at the given time. */
bool isDue(const SettingsFile& record, const VireonServer::NewProductVersionInfo& reply, juce::int64 nowMs);

} // namespace VersionCheckRecord

/** The record's key for the reply's version. */
juce::String makeNextUpdateKey(const VireonServer::NewProductVersionInfo& reply);

} // namespace vj
