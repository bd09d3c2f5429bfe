// Registration of the internal calls of the Animator's script classes: runtime controllers, the
// Animator, the avatar builder, avatars and override controllers, one table each.
#pragma once

void ExportRuntimeAnimatorControllerBindings();
void ExportAnimatorBindings();
void ExportAvatarBuilderBindings();
void ExportAvatar();
void ExportAnimatorOverrideControllerBindings();
