// IntermediateRenderer: the base of the renderers queued to draw one mesh or sprite for one
// frame or one camera, without a game object; here the part the drawn asset talks to.
#pragma once

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_UserNode(this) {}

    // The node the drawn asset's IntermediateUsers list holds.
    ListNode<IntermediateRenderer>& GetUserNode() { return m_UserNode; }

    // The drawn asset is being destroyed: forget it and draw nothing from now on.
    virtual void OnAssetDeleted() = 0;
    // The placement is fixed when the renderer is made, so new bounds change nothing.
    virtual void OnAssetBoundsChanged() {}

protected:
    ListNode<IntermediateRenderer> m_UserNode;
};
