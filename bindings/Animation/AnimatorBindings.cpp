// The Animator families' tables of internal calls. Their script classes declare no internal
// call yet, so each table is empty for now.
#include "bindings/Animation/AnimatorBindings.h"

void ExportRuntimeAnimatorControllerBindings()
{
}

void ExportAvatarBuilderBindings()
{
}

void ExportAvatar()
{
}

void ExportAnimatorOverrideControllerBindings()
{
}
