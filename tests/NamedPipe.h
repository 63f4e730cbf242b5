#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace vj::test
{

/** A named pipe in place of a file, for readers that must refuse one without opening it. A reader
    that opens it anyway blocks until a writer comes; returnsWithin turns that into a failed
    answer instead of a test that never ends. */
class NamedPipe
{
public:
    explicit NamedPipe(const juce::File& fileToCreate) : file(fileToCreate)
    {
        file.getParentDirectory().createDirectory();
        created = ::mkfifo(file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    bool wasCreated() const noexcept { return created; }

    /** Runs the call on this thread. When it has not returned within timeoutMs, a watchdog opens
        the pipe for writing and closes it until it does, so that a reader blocked on the pipe
        sees its end and the call can return; the answer is then false. */
    bool returnsWithin(int timeoutMs, const std::function<void()>& call) const
    {
        std::promise<void> returned;
        auto watchdog = std::async(
            std::launch::async,
            [this, timeoutMs, done = returned.get_future()]
            {
                if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready)
                    return true;
                while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                    unblockReader_();
                return false;
            });
        call();
        returned.set_value();
        return watchdog.get();
    }

private:
    void unblockReader_() const
    {
        const int writer = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }

    juce::File file;
    bool created = false;
};

} // namespace vj::test
