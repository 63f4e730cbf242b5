#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

/** Runs work(0) and work(1) on two threads released at the same moment, and waits for both. */
inline void runOnTwoThreadsAtOnce(const std::function<void(int)>& work)
{
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&, t]
            {
                ++started;
                while (started.load() < 2)
                    std::this_thread::yield();
                work(t);
            });
    for (auto& thread : threads)
        thread.join();
}
