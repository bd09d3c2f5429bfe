// GUIElement's registration, its joining and leaving the GUI layers' set, and its hit test.
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

// Queues an element's joining or leaving the GUI layers' shared set, and tests a point against the
// rectangle that the derived class's GetScreenRect returns.
GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GUIElement::AddToManager()
{
    // The set exists only between GUILayer's InitializeClass and CleanupClass; outside that span
    // there is nothing to join or leave.
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->add_delayed(PPtr<GUIElement>(this));
}

void GUIElement::RemoveFromManager()
{
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->remove_delayed(PPtr<GUIElement>(this));
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf rect = GetScreenRect(cameraRect);
    // With x 20 and width 24, 20 is inside and 44 is not; a zero width or height contains no
    // point.
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

IMPLEMENT_ABSTRACT_CLASS(GUIElement)
IMPLEMENT_OBJECT_SERIALIZE(GUIElement)

IMPLEMENT_REGISTER_CLASS(GUIElement, nullptr, nullptr, nullptr)
