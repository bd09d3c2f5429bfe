// Pipeline's registration and factory.
#include "Runtime/Filters/Pipeline.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Pipeline::Pipeline(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

// The class needs no set-up, late set-up or clean-up step, hence the three null callbacks in its
// registration.
IMPLEMENT_CLASS(Pipeline)
IMPLEMENT_OBJECT_SERIALIZE(Pipeline)

IMPLEMENT_REGISTER_CLASS(Pipeline, nullptr, nullptr, nullptr)
