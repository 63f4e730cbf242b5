#pragma once

#include "vj/core/base/BackgroundTask.h"
#include "vj/server/VireonServer.h"

namespace vj
{

/** Asks the server for a newer version on a background task of its own ("cnpvh") and keeps the
    result and the reply for the completion. */
class VireonServer::CheckNewProductVersionTask : public BackgroundTask
{
public:
    CheckNewProductVersionTask(const VireonServer& server, int productId);

    /** A failure until the task has run. */
    juce::Result getResult() const { return result; }
    const NewProductVersionInfo& getReply() const { return reply; }

protected:
    void performTask() override;

private:
    VireonServer server;
    const int productId;
    juce::Result result = juce::Result::fail("Not checked yet");
    NewProductVersionInfo reply;
};

} // namespace vj
