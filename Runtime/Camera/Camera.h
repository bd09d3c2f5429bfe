// Camera: the engine class with class ID 20, derived from Behaviour; its declaration,
// stored form, factory and chain of image filters.
#pragma once

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef dynamic_array<ImageFilter> ImageFilters;

    Camera(MemLabelId label, ObjectCreationMode mode);

    // Appends the filter; one of the same component and callback is replaced, never doubled.
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }

    static void InitializeClass();
    static void CleanupClass();

private:
    ImageFilters m_ImageFilters;
};

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
