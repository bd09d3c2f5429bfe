// SliderJoint2D's registration and factory.
#include "Runtime/Physics2D/SliderJoint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SliderJoint2D::SliderJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(SliderJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SliderJoint2D)

IMPLEMENT_REGISTER_CLASS(SliderJoint2D, nullptr, nullptr, nullptr)
