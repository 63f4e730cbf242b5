#pragma once

#include "vj/core/base/RealtimeSafeNotifier.h"

#include <juce_core/juce_core.h>

#include <array>

namespace vj
{
/**
    Takes objects off a thread that must not free memory (the audio thread) and deletes them on the
    message thread.

    add() writes the pointer into a preallocated single-writer/single-reader FIFO and raises the notifier:
    no lock, no allocation, no system call. The notification, on the message thread, deletes everything
    queued. The FIFO keeps one place free, so at most Capacity - 1 objects wait at a time; when it is full
    add() refuses the object and the caller keeps it (and tries again later), so nothing leaks.

    One writer at a time (the thread running the owner's audio path), one reader (the message thread).
*/
template <typename T, int Capacity> class LockFreeGarbageCollection : public RealtimeSafeNotifier
{
public:
    LockFreeGarbageCollection() { items.fill(nullptr); }

    ~LockFreeGarbageCollection() override
    {
        clearPending();
        deleteQueued();
    }

    /** Queues an object for deletion on the message thread and takes ownership of it; answers false,
        leaving the object with the caller, when the queue is full. */
    bool add(T* object) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite(1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
            return false;
        items[(size_t)(size1 > 0 ? start1 : start2)] = object;
        fifo.finishedWrite(1);
        trigger();
        return true;
    }

    int getNumQueued() const noexcept { return fifo.getNumReady(); }

    /** Message thread: deletes every queued object. */
    void handleNotification() override { deleteQueued(); }

private:
    void deleteQueued()
    {
        while (fifo.getNumReady() > 0)
        {
            int start1, size1, start2, size2;
            fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
            deleteRange(start1, size1);
            deleteRange(start2, size2);
            fifo.finishedRead(size1 + size2);
        }
    }

    void deleteRange(int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            delete items[(size_t)i];
            items[(size_t)i] = nullptr;
        }
    }

    juce::AbstractFifo fifo{Capacity};
    std::array<T*, (size_t)Capacity> items;
};

} // namespace vj
