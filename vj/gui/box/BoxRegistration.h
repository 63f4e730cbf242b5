#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vj
{

/** One registered asset-box file: its path inside the box folder ("folder/<md5>.box", "/" as
    separator), its byte size and the MD5 digest of its content (32 lowercase hex characters,
    also the file's base name). Created by static initialisers and never changed. */
struct BoxResourceRegistration
{
    const char* path;
    juce::int32 size;
    juce::int32 reserved;
    const char* md5;
};

/** The process-wide list of registrations, in the order they registered. */
std::vector<const BoxResourceRegistration*>& boxResourceRegistry();

namespace box
{
/** Sets the folder that holds the registered files; once set, a different folder is ignored. */
void setBoxFolder(const juce::File& folder);
juce::File getBoxFolder();

/** The registration's file inside the box folder; an empty File without a folder or registration. */
juce::File getBoxFile(const BoxResourceRegistration* registration);

/** Whether the registration's file exists with its size and (when enabled) its digest. The
    result is cached per full path for the life of the process; the whole check, hashing
    included, runs under one process-wide lock. */
bool isBoxFileValid(const BoxResourceRegistration& registration);

void setDigestCheckingEnabled(bool enabled);
/** Tests only: forgets the box folder and every cached validity, as in a fresh process. */
void resetBoxFolderForTesting();
bool hasCachedBoxFileValidity(const juce::String& fullPath);
bool getCachedBoxFileValidity(const juce::String& fullPath);
} // namespace box

} // namespace vj
