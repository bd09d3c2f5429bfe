// CGProgram's registration and factory.
#include "Runtime/Shaders/CGProgram.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

CGProgram::CGProgram(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(CGProgram)
IMPLEMENT_OBJECT_SERIALIZE(CGProgram)

IMPLEMENT_REGISTER_CLASS(CGProgram, nullptr, nullptr, nullptr)
