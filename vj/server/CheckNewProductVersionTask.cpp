/*
 * Runs the version query through the task's own VireonServer member, not a reference to the
 * caller's, and stores result and reply for later reading.
 */
#include "vj/server/CheckNewProductVersionTask.h"

namespace vj
{

VireonServer::CheckNewProductVersionTask::CheckNewProductVersionTask(const VireonServer& serverToUse,
                                                                     int productIdToCheck)
    : BackgroundTask("cnpvh"), server(serverToUse), productId(productIdToCheck)
{
}

void VireonServer::CheckNewProductVersionTask::performTask()
{
    result = server.checkNewProductVersion(productId, reply);
}

} // namespace vj
