// MovieTexture's registration and factory.
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(MovieTexture)
IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)

IMPLEMENT_REGISTER_CLASS(MovieTexture, nullptr, nullptr, nullptr)
