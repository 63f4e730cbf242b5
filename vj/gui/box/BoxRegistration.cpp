/*
 * Locates registered box files under one process-wide folder and checks their size and MD5 digest.
 * Results are cached by full path under a lock, so each file is verified once until the cache is
 * reset. The folder has to be set before the first check, because without it every registration
 * resolves to an empty file, which is invalid.
 */
#include "vj/gui/box/BoxRegistration.h"

#include <juce_cryptography/juce_cryptography.h>

#include <map>

namespace vj
{

// A local static exists from its first use, so registrations made during static initialisation
// find it ready.
std::vector<const BoxResourceRegistration*>& boxResourceRegistry()
{
    static std::vector<const BoxResourceRegistration*> registry;
    return registry;
}

namespace box
{

namespace
{
struct CheckState
{
    juce::CriticalSection lock;
    std::map<juce::String, bool> cache;
    bool digestEnabled = true;
};

CheckState& checkState()
{
    static CheckState state;
    return state;
}

juce::File& boxFolder()
{
    static juce::File folder;
    return folder;
}

bool verify(const juce::File& file, const BoxResourceRegistration& registration, bool digestEnabled)
{
    // The size comparison is cheap and spares hashing a file that cannot match.
    if (!file.existsAsFile() || file.getSize() != (juce::int64)registration.size)
        return false;
    if (!digestEnabled)
        return true;
    return registration.md5 != nullptr && juce::MD5(file).toHexString() == juce::String(registration.md5);
}
} // namespace

void setBoxFolder(const juce::File& folder)
{
    auto& current = boxFolder();
    // The first folder set stays; a different one is ignored until the reset.
    if (current == juce::File() || current == folder)
        current = folder;
}

juce::File getBoxFolder()
{
    return boxFolder();
}

juce::File getBoxFile(const BoxResourceRegistration* registration)
{
    const auto folder = boxFolder();
    if (registration == nullptr || registration->path == nullptr || folder == juce::File())
        return {};
    return juce::URL(folder).getChildURL(registration->path).getLocalFile();
}

bool isBoxFileValid(const BoxResourceRegistration& registration)
{
    auto& state = checkState();
    const juce::ScopedLock sl(state.lock);

    const auto file = getBoxFile(&registration);
    const auto key = file.getFullPathName();
    if (const auto it = state.cache.find(key); it != state.cache.end())
        return it->second;

    const bool valid = key.isNotEmpty() && verify(file, registration, state.digestEnabled);
    // Failures are cached too, so later changes to the file or to digest checking do not alter the
    // answer for this path.
    state.cache[key] = valid;
    return valid;
}

void setDigestCheckingEnabled(bool enabled)
{
    auto& state = checkState();
    const juce::ScopedLock sl(state.lock);
    state.digestEnabled = enabled;
}

void resetBoxFolderForTesting()
{
    auto& state = checkState();
    const juce::ScopedLock sl(state.lock);
    boxFolder() = juce::File();
    state.cache.clear();
}

bool hasCachedBoxFileValidity(const juce::String& fullPath)
{
    auto& state = checkState();
    const juce::ScopedLock sl(state.lock);
    return state.cache.count(fullPath) != 0;
}

bool getCachedBoxFileValidity(const juce::String& fullPath)
{
    auto& state = checkState();
    const juce::ScopedLock sl(state.lock);
    const auto it = state.cache.find(fullPath);
    // False also for a path not checked yet; hasCachedBoxFileValidity tells the cases apart.
    return it != state.cache.end() && it->second;
}

} // namespace box
} // namespace vj
