/*
 * Passes the engine's calls on to publicEffect and keeps the scribble records. The forwarding
 * methods dereference publicEffect directly, so the derived product has to fill it before the
 * first engine call. The map owns the records and the id array holds their order; storeScribble is
 * the one place that inserts into them, and it also keeps the next id above any id stored so far.
 */
#include "Tavis/TavisSetup.h"

#include <algorithm>

TavisSetup::TavisSetup() = default;

TavisSetup::~TavisSetup() = default;

void TavisSetup::process(float* const* outputs, const float* const* inputs, int numSamples)
{
    publicEffect->process(outputs, inputs, numSamples);
}

void TavisSetup::prepare(float sampleRate, int numInputChannels, int numOutputChannels)
{
    publicEffect->prepare(sampleRate, numInputChannels, numOutputChannels);
}

void TavisSetup::setSidechainChannels(int numChannels)
{
    // A wider sidechain is cut to its first limit: 6 offered channels become 2.
    publicEffect->setExtraInputCount(std::min(numChannels, kMaxSidechainChannels));
}

void TavisSetup::setTempo(double bpm)
{
    publicEffect->setTempo((float)bpm);
}

void TavisSetup::setNonRealtime(bool nonRealtime)
{
    publicEffect->setNonRealtime(nonRealtime);
}

int TavisSetup::getLatency(int blockSize)
{
    return publicEffect->getLatency(blockSize);
}

float TavisSetup::setParameter(const vj::ParameterRef&, int engineIndex, float value)
{
    // The power index is caught before the effect sees it. The answer is the value in force and
    // not the one passed in: 0.7 switches on and returns 1.
    if (engineIndex == kPowerEngineIndex)
    {
        const bool on = value >= 0.5f;
        publicEffect->setEnabled(on ? 1 : 0);
        return on ? 1.0f : 0.0f;
    }
    return publicEffect->setParameter(engineIndex, value);
}

std::unique_ptr<vj::Effect> TavisSetup::createAudioThreadEffect() const
{
    // Each call makes a new instance for the caller to own, and gives null while there is no
    // effect to make it from.
    return effectInstance != nullptr ? effectInstance->createInstance() : nullptr;
}

void TavisSetup::decayMeters(int elapsedMs)
{
    publicEffect->getModel().decayMeters(elapsedMs);
}

int TavisSetup::addScribble(const juce::String& text, juce::Point<int> position, float height)
{
    // A full setup is refused before an id is taken, so a failed call does not use one up.
    if ((int)scribbles.size() >= Scribble::kMaxCount)
        return -1;
    auto scribble = std::make_unique<Scribble>(nextScribbleId++);
    scribble->text = text;
    scribble->position = position;
    scribble->height = height;
    // Read before the move, after which the pointer is empty.
    const int id = scribble->id;
    storeScribble(std::move(scribble));
    return id;
}

bool TavisSetup::removeScribble(int id)
{
    // The map decides whether the note exists; an unknown id leaves the array untouched.
    if (scribbles.erase(id) == 0)
        return false;
    scribbleIds.removeFirstMatchingValue(id);
    return true;
}

Scribble* TavisSetup::findScribble_(int id) const
{
    const auto found = scribbles.find(id);
    return found == scribbles.end() ? nullptr : found->second.get();
}

bool TavisSetup::setScribbleText(int id, const juce::String& text)
{
    auto* scribble = findScribble_(id);
    // An unknown id and an unchanged text give the same answer, false, and nothing is written.
    if (scribble == nullptr || scribble->text == text)
        return false;
    scribble->text = text;
    return true;
}

bool TavisSetup::setScribbleHeight(int id, float height)
{
    auto* scribble = findScribble_(id);
    // The comparison is exact and the height is stored as given, without limits.
    if (scribble == nullptr || scribble->height == height)
        return false;
    scribble->height = height;
    return true;
}

bool TavisSetup::setScribblePosition(int id, juce::Point<int> position)
{
    auto* scribble = findScribble_(id);
    if (scribble == nullptr || scribble->position == position)
        return false;
    scribble->position = position;
    return true;
}

std::unique_ptr<juce::XmlElement> TavisSetup::createScribblesXml() const
{
    auto setup = std::make_unique<juce::XmlElement>("setup");
    auto* list = setup->createNewChildElement("scribbles");
    // Notes are written in rising id order, which is the map's and may differ from that of
    // scribbleIds. The parent element takes over ownership of the released child.
    for (const auto& [id, scribble] : scribbles)
        list->addChildElement(scribble->createXml().release());
    return setup;
}

void TavisSetup::loadScribblesXml(const juce::XmlElement& element)
{
    // Cleared before the child is looked up, so an element without a "scribbles" child leaves the
    // setup with no notes. The next id is kept on purpose of uniqueness: ids used before the load
    // are not handed out again.
    scribbles.clear();
    scribbleIds.clear();

    if (const auto* list = element.getChildByName("scribbles"))
        for (const auto* child : list->getChildWithTagNameIterator("scribble"))
        {
            // Counts stored notes and not elements read, so elements that fail to load or repeat
            // an id do not use up the limit.
            if ((int)scribbles.size() >= Scribble::kMaxCount)
                break;
            auto scribble = std::make_unique<Scribble>(0);
            if (scribble->loadXml(*child))
                storeScribble(std::move(scribble));
        }
}

void TavisSetup::storeScribble(std::unique_ptr<Scribble> scribble)
{
    const int id = scribble->id;
    // A repeated id keeps its first place in the order, while the later record replaces the
    // earlier one in the map.
    if (!scribbleIds.contains(id))
        scribbleIds.add(id);
    scribbles[id] = std::move(scribble);
    // Storing id 7 makes the next id 8, and storing id 3 afterwards leaves it at 8, so a new note
    // cannot collide with a loaded one.
    nextScribbleId = std::max(nextScribbleId, id + 1);
}
