// The script field walk instantiated for the tolerant reader and the reference remapper.
#include "Runtime/Mono/MonoBehaviourSerialization_Tolerant.h"

template void MonoBehaviour::TransferWithInstance(SafeBinaryRead&, MonoObject*, MonoClass*);
template void MonoBehaviour::TransferWithInstance(RemapPPtrTransfer&, MonoObject*, MonoClass*);
