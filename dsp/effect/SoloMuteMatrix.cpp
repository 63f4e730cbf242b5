/*
 * Works out which channels are heard. Each switch change recomputes the whole set, because one
 * solo can silence all other channels. Channel numbers are not checked and must be 0 to 8.
 */
#include "dsp/effect/SoloMuteMatrix.h"

SoloMuteMatrix::SoloMuteMatrix()
{
    update();
}

void SoloMuteMatrix::setMute(int channel, bool flag)
{
    muted[static_cast<std::size_t>(channel)] = flag ? 1 : 0;
    update();
}

void SoloMuteMatrix::setSolo(int channel, bool flag)
{
    soloed[static_cast<std::size_t>(channel)] = flag ? 1 : 0;
    update();
}

void SoloMuteMatrix::update()
{
    anySolo = false;
    for (auto s : soloed)
        anySolo = anySolo || s != 0;

    for (std::size_t c = 0; c < audible.size(); ++c)
        audible[c] = muted[c] != 0 ? 0 : (anySolo ? soloed[c] : 1);
}

SoloMuteMatrix::State SoloMuteMatrix::state(int channel) const
{
    const auto c = static_cast<std::size_t>(channel);
    if (audible[c] != 0)
        return kAudible;
    // A channel that is both muted and silenced by another's solo reports kMuted.
    return muted[c] != 0 ? kMuted : kSilencedBySolo;
}
