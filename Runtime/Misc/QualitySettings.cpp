// QualitySettings's registration and factory.
#include "Runtime/Misc/QualitySettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void QualitySettings::InitializeClass()
{
}

void QualitySettings::CleanupClass()
{
}

IMPLEMENT_CLASS(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

IMPLEMENT_REGISTER_CLASS(QualitySettings, &QualitySettings::InitializeClass, nullptr, &QualitySettings::CleanupClass)
