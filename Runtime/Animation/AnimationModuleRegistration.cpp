// The animation module's registration: its record in the module table, the 8 classes it
// queues when the engine registers all classes, and its script bindings.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/Animation/AnimationsBindings.h"
#include "bindings/Animation/AnimatorBindings.h"

// Fills a module record with two callbacks, one that registers the classes and one that exports
// the script bindings, and hands it to the module table. Nothing is registered until the engine
// calls them through that record. The class functions are only declared here and defined
// elsewhere.
void RegisterClass_AnimationClip();
void RegisterClass_Avatar();
void RegisterClass_AnimatorController();
void RegisterClass_RuntimeAnimatorController();
void RegisterClass_Animator();
void RegisterClass_Animation();
void RegisterClass_Motion();
void RegisterClass_AnimatorOverrideController();

// The order of the calls is fixed by a test that expects the class IDs 111, 74, 93, 91, 95, 90,
// 207, 221, so a new class needs its place there too.
void RegisterAnimationClasses(ClassRegistrationContext&)
{
    RegisterClass_Animation();
    RegisterClass_AnimationClip();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_Animator();
    RegisterClass_Avatar();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

void RegisterAnimationICallModule()
{
    ExportRuntimeAnimatorControllerBindings();
    ExportAnimatorBindings();
    ExportAnimations();
    ExportAvatarBuilderBindings();
    ExportAvatar();
    ExportAnimatorOverrideControllerBindings();
}

void RegisterModule_Animation()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterAnimationClasses;
    info.registerBindings = &RegisterAnimationICallModule;
    RegisterModuleInfo(info);
}
