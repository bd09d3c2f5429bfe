// The Animator families' tables of internal calls. The runtime controller's script class
// declares none, and the Animator's are not there yet; the avatar, avatar builder and override
// controller tables live in their own files.
#include "bindings/Animation/AnimatorBindings.h"

void ExportRuntimeAnimatorControllerBindings()
{
}

void ExportAnimatorBindings()
{
}
