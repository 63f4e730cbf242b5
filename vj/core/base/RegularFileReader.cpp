/*
 * Loads a file into memory through POSIX calls, up to a byte limit from the caller. The path is
 * checked, opened and checked again through the descriptor, then read in chunks until the end, an
 * error or the limit. Failures return early with an outcome and no bytes, and the scoped
 * descriptor closes the file on the way out.
 */
#include "vj/core/base/RegularFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vj
{

namespace
{
/** Closes the descriptor when it goes out of scope. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor(int d) : descriptor(d) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE(ScopedDescriptor)
};

constexpr size_t kChunkBytes = 64 * 1024;
} // namespace

bool RegularFileReader::isRegularFile(const juce::File& file)
{
    struct stat info;
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

RegularFileReader::Result RegularFileReader::read(const juce::File& file, juce::int64 maxBytes)
{
    Result result;
    const auto* path = file.getFullPathName().toRawUTF8();

    struct stat info;
    if (::stat(path, &info) != 0)
    {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode))
    {
        result.outcome = Outcome::notRegular;
        return result;
    }

    // O_NONBLOCK lets the opening of a pipe return at once, so fstat gets to refuse it; O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    const ScopedDescriptor in(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.descriptor < 0)
    {
        result.outcome = errno == ENOENT ? Outcome::missing : Outcome::unreadable;
        return result;
    }
    if (::fstat(in.descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        result.outcome = Outcome::notRegular;
        return result;
    }
    if (info.st_size > maxBytes)
    {
        result.outcome = Outcome::tooLarge;
        return result;
    }

    juce::HeapBlock<char> chunk(kChunkBytes);
    for (;;)
    {
        // The extra byte tells a full file from a larger one: with maxBytes 100 and 100 bytes
        // held, room is 1, and reading 0 bytes proves that the file fits. Room stays above zero
        // here, as a zero-length read would look like the end of the file.
        const auto room = maxBytes + 1 - (juce::int64)result.bytes.getSize();
        const auto count =
            ::read(in.descriptor, chunk.get(), (size_t)juce::jmin((juce::int64)kChunkBytes, room));
        // A signal interrupted the call before any data arrived, so it is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            result.bytes.reset();
            result.outcome = Outcome::unreadable;
            return result;
        }
        if (count == 0)
            break;
        result.bytes.append(chunk.get(), (size_t)count);
        if ((juce::int64)result.bytes.getSize() > maxBytes)
        {
            result.bytes.reset();
            result.outcome = Outcome::tooLarge;
            return result;
        }
    }
    result.outcome = Outcome::read;
    return result;
}

} // namespace vj
