// IntermediateRenderer: the base of the renderers queued to draw one mesh or sprite for one
// frame or one camera, without a game object: one material on one layer, a placement fixed when
// it is made, and the part the drawn asset talks to.
#pragma once

#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_UserNode(this) {}

    // The placement is computed once, when the renderer is made.
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_DrawLayer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Korva::Material> GetMaterial(int) const override { return m_DrawMaterial; }

    // The node the drawn asset's IntermediateUsers list holds.
    ListNode<IntermediateRenderer>& GetUserNode() { return m_UserNode; }

    // The drawn asset is being destroyed: forget it and draw nothing from now on.
    virtual void OnAssetDeleted() = 0;
    // The placement is fixed when the renderer is made, so new bounds change nothing.
    virtual void OnAssetBoundsChanged() {}

protected:
    ListNode<IntermediateRenderer> m_UserNode;
    PPtr<Korva::Material> m_DrawMaterial;
    int m_DrawLayer = 0;
};
