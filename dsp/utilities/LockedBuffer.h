#pragma once

#include <cstddef>

/** A page-granular buffer that can be pinned in physical memory (mmap / mlock), for data that must
    never be paged out while audio runs. A cleared buffer has no pages and size 0. The pages are
    ordinary cached memory: POSIX offers no uncached user mapping. */
class LockedBuffer
{
public:
    LockedBuffer() = default;
    ~LockedBuffer();

    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;

    /** Keeps the pages (returns 0) when newSize is smaller than the current size; otherwise replaces
        them by new zeroed read-write pages of newSize bytes, losing the contents. -1 when the new
        pages cannot be mapped (the buffer is then cleared). */
    int resize(size_t newSize);

    /** Pins / unpins the pages in physical memory; 0 on success, -1 on failure (for example when
        the process's locked-memory limit is too low). */
    int lock();
    int unlock();

    void freePages();

    void* getData() const noexcept { return data; }
    size_t getSize() const noexcept { return size; }
    bool isLocked() const noexcept { return locked; }

private:
    void* data = nullptr;
    size_t size = 0;
    bool locked = false;
};
