#pragma once

#include "vj/gui/ListBoxModelProxy.h"

namespace vj
{

/** The preset list's model: the proxy, and the bank whose slots the list shows (-1 for none). */
class PresetListBoxModel : public ListBoxModelProxy
{
public:
    void setShownBank(int bank) noexcept { shownBank = bank; }
    int getShownBank() const noexcept { return shownBank; }

private:
    int shownBank = -1;
};

} // namespace vj
