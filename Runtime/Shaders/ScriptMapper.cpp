// ScriptMapper's registration and factory.
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

IMPLEMENT_REGISTER_CLASS(ScriptMapper, nullptr, nullptr, nullptr)
