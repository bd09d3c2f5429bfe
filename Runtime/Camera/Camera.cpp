// Camera's registration and factory, and its image-filter chain.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_ImageFilters(MemLabelId(kMemRendererId))
{
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    RemoveImageFilter(filter);
    m_ImageFilters.push_back(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter)
{
    for (size_t i = 0; i < m_ImageFilters.size(); ++i)
    {
        if (m_ImageFilters[i] == filter)
        {
            m_ImageFilters.erase(m_ImageFilters.begin() + i);
            return;
        }
    }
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
