// GUIElement: the abstract engine class with class ID 133, derived from Behaviour: a component
// that draws in screen space on top of what a camera renders, placed by its Transform in viewport
// units. While enabled and active it belongs to the GUI layers' set of elements (GUILayer.h).
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Rectf;
class Vector2f;

class GUIElement : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUIElement, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);

    // Queue the element's joining or leaving the set; the set changes at the next GUI layer drawing.
    void AddToManager() override;
    void RemoveFromManager() override;

    // The camera rectangle is the camera's pixel rectangle with zero origin; only its size is used.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // Inside is left and bottom edges included, right and top edges excluded.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

template<class TransferFunction>
void GUIElement::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
