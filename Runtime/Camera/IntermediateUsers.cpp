// Telling an asset's queued per-frame renderers that it is gone or changed its bounds.
#include "Runtime/Camera/IntermediateUsers.h"

#include "Runtime/Camera/IntermediateRenderer.h"

void IntermediateUsers::Notify(IntermediateNotify notification)
{
    if (notification != kImNotifyAssetDeleted && notification != kImNotifyBoundsChanged)
        return;
    // The next node is taken first: a user may unlink itself when told.
    for (ListNode<IntermediateRenderer>* node = m_Users.begin(); node != m_Users.end();)
    {
        IntermediateRenderer* renderer = node->GetData();
        node = node->GetNext();
        if (renderer == nullptr)
            continue;
        if (notification == kImNotifyAssetDeleted)
            renderer->OnAssetDeleted();
        else
            renderer->OnAssetBoundsChanged();
    }
}
