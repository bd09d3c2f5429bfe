// ComputeShader's registration and factory.
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ComputeShader::ComputeShader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ComputeShader)
IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)

IMPLEMENT_REGISTER_CLASS(ComputeShader, nullptr, nullptr, nullptr)
