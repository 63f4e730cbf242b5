/*
 * Owns one anonymous private mapping, which resize() replaces, lock() and unlock() pin and
 * release, and freePages() returns to the system.
 */
#include "dsp/utilities/LockedBuffer.h"

#include <sys/mman.h>

LockedBuffer::~LockedBuffer()
{
    freePages();
}

int LockedBuffer::resize(size_t newSize)
{
    if (newSize < size)
        return 0;

    // The old pages go first, so a failed mapping leaves the buffer empty. New pages start
    // unpinned and need another lock().
    freePages();

    if (newSize == 0)
        return 0;

    void* pages = mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (pages == MAP_FAILED)
        return -1;

    data = pages;
    size = newSize;
    return 0;
}

int LockedBuffer::lock()
{
    if (data == nullptr || mlock(data, size) != 0)
        return -1;

    locked = true;
    return 0;
}

int LockedBuffer::unlock()
{
    if (data == nullptr || munlock(data, size) != 0)
        return -1;

    locked = false;
    return 0;
}

void LockedBuffer::freePages()
{
    if (data == nullptr)
        return;

    if (locked)
        munlock(data, size);

    munmap(data, size);
    data = nullptr;
    size = 0;
    locked = false;
}
