#pragma once

#include <tuple>

/** One filter section for every channel of a model whose channels share one design: a design writes
    channel 0 and copyFromFirst() hands its rate and coefficients to the others; each channel keeps its
    own history. Section is a BiquadSection or a FirstOrderSection. */
template <typename Section, int Channels = 2> class ChannelSections
{
public:
    Section& operator[](int channel) noexcept { return sections[channel]; }
    const Section& operator[](int channel) const noexcept { return sections[channel]; }

    void copyFromFirst() noexcept
    {
        for (int c = 1; c < Channels; ++c)
            sections[c].copySettings(sections[0]);
    }
    void copyToAll(const Section& design) noexcept
    {
        for (Section& s : sections)
            s.copySettings(design);
    }
    void reset() noexcept
    {
        for (Section& s : sections)
            s.reset();
    }
    void setSampleRate(float rate) noexcept
    {
        for (Section& s : sections)
            s.sampleRate = rate;
    }

private:
    Section sections[Channels];
};

// A model lists its ChannelSections once, as a std::tie of them, and wires them all through these.

template <typename... Groups> void resetChannelSections(std::tuple<Groups&...> groups) noexcept
{
    std::apply([](auto&... group) { (group.reset(), ...); }, groups);
}

template <typename... Groups> void setChannelSectionRates(std::tuple<Groups&...> groups, float rate) noexcept
{
    std::apply([rate](auto&... group) { (group.setSampleRate(rate), ...); }, groups);
}

template <typename... Groups> void copyFirstChannelDesigns(std::tuple<Groups&...> groups) noexcept
{
    std::apply([](auto&... group) { (group.copyFromFirst(), ...); }, groups);
}
