#pragma once

/** What the family core tells its editor about A/B slots and scribbles; all on the message thread. */
class TavisCoreListener
{
public:
    virtual ~TavisCoreListener() = default;

    virtual void abSlotChanged() {}
    virtual void scribbleAdded(int /*id*/) {}
    virtual void scribbleRemoved(int /*id*/) {}
    virtual void scribbleTextChanged(int /*id*/) {}
    virtual void scribbleHeightChanged(int /*id*/) {}
    virtual void scribblePositionChanged(int /*id*/) {}
};
