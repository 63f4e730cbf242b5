#pragma once

namespace vj
{

/** Runs the message loop for up to `milliseconds` when called on the message thread while the
    loop has not been told to quit, and returns true; returns false at once anywhere else. The
    waits that must keep messages flowing call it in short slices. */
bool runMessageLoopFor(int milliseconds);

} // namespace vj
