// Font's registration and factory.
#include "Runtime/Filters/Misc/Font.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Font::InitializeClass()
{
}

void Font::CleanupClass()
{
}

int Font::s_FrameCount = 0;

IMPLEMENT_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)

IMPLEMENT_REGISTER_CLASS(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass)
