// GUILayer: the camera component (class ID 92, derived from Behaviour) that draws the screen-space
// GUI elements after its camera's scene and answers which element lies under a screen point.
// Every enabled element of every scene is in one process-wide set, whose changes wait until the
// next drawing of any GUI layer.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/delayed_set.h"
#include "Runtime/GameCode/Behaviour.h"

class GUIElement;
class Vector2f;

class GUILayer : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUILayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Ordered by instance ID, so that of elements at one depth the hit test finds the lowest ID.
    typedef delayed_set<PPtr<GUIElement>, kMemRendererId> GUIElements;

    GUILayer(MemLabelId label, ObjectCreationMode mode);

    // Applies the queued changes of the set, then draws the elements whose layer the camera of this
    // game object culls in, by increasing depth (the z of their local position). Nothing is drawn
    // without a Camera on the game object.
    void RenderGUILayer();
    // The element with the greatest depth under the point (pixels of the screen) among those the
    // camera culls in, layer 2 ("Ignore Raycast") left out; null for none, for a point outside the
    // camera's viewport and without a Camera. The set is taken as last applied.
    GUIElement* HitTest(const Vector2f& screenPoint);

    static void InitializeClass();
    static void CleanupClass();

    static GUIElements* ms_GUIElements;
};

template<class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
