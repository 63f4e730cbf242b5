#pragma once

#include "vj/core/PluginCore.h"

namespace vj
{

/** Binds a widget to the core as a whole: follows the core as a listener and copies the core's state
    into the widget whenever it changes. The core outlives every carer; a carer dies before its widget.
    Message thread only. */
class PluginWidgetCarer : public PluginCore::Listener
{
public:
    explicit PluginWidgetCarer(PluginCore& core);
    ~PluginWidgetCarer() override;

    /** Re-reads the widget from the core; owners call it once after construction. */
    virtual void refresh() { updateWidget(); }

    /** Copies the core's state into the widget, never sending widget notifications. */
    virtual void updateWidget() = 0;

    PluginCore& getCore() const noexcept { return core; }

protected:
    PluginCore& core;

    JUCE_DECLARE_NON_COPYABLE(PluginWidgetCarer)
};

} // namespace vj
