#pragma once

#include "vj/gui/box/LookAndFeelBase.h"

#include <utility>

namespace vj::box
{

/** A widget W whose clicks also follow the hit test of its box look-and-feel. */
template <class W> class WithBoxHitTest : public W
{
public:
    template <class... Args> explicit WithBoxHitTest(Args&&... args) : W(std::forward<Args>(args)...) {}

    bool hitTest(int x, int y) override
    {
        if (!W::hitTest(x, y))
            return false;
        if (auto* lookAndFeel = dynamic_cast<LookAndFeelBase*>(&this->getLookAndFeel()))
            return lookAndFeel->hitTest(*this, x, y);
        return true;
    }
};

} // namespace vj::box
