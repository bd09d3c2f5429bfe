// Camera's registration and factory.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Camera::InitializeClass()
{
}

void Camera::CleanupClass()
{
}

IMPLEMENT_CLASS(Camera)
IMPLEMENT_OBJECT_SERIALIZE(Camera)

IMPLEMENT_REGISTER_CLASS(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass)
