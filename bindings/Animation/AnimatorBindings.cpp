// The Animator families' tables of internal calls. The runtime controller's script class
// declares none; the Animator's own table is in AnimatorScriptBindings.cpp, and the avatar,
// avatar builder and override controller tables live in their own files.
#include "bindings/Animation/AnimatorBindings.h"

void ExportRuntimeAnimatorControllerBindings()
{
}
