#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** Solo and mute switches of a fixed set of channels.

    A channel is audible when it is not muted and either no channel is
    soloed or it is soloed itself.
*/
class SoloMuteMatrix
{
public:
    static constexpr int kChannelCount = 9;

    enum State
    {
        kMuted = 0,
        kSilencedBySolo = 1,
        kAudible = 2,
    };

    SoloMuteMatrix();

    void setMute(int channel, bool flag);
    void setSolo(int channel, bool flag);
    /** Recomputes which channels are audible from the switches. */
    void update();

    State state(int channel) const;
    bool isAudible(int channel) const { return audible[static_cast<std::size_t>(channel)] != 0; }

private:
    std::array<uint8_t, kChannelCount> muted{};
    std::array<uint8_t, kChannelCount> soloed{};
    std::array<uint8_t, kChannelCount> audible{};
    bool anySolo = false;
};
