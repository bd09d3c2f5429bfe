// The animation module's registration: its record in the module table and the 8 classes it
// queues when the engine registers all classes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterClass_AnimationClip();
void RegisterClass_Avatar();
void RegisterClass_AnimatorController();
void RegisterClass_RuntimeAnimatorController();
void RegisterClass_Animator();
void RegisterClass_Animation();
void RegisterClass_Motion();
void RegisterClass_AnimatorOverrideController();

void RegisterAnimationClasses(ClassRegistrationContext&)
{
    RegisterClass_AnimationClip();
    RegisterClass_Avatar();
    RegisterClass_AnimatorController();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_Animator();
    RegisterClass_Animation();
    RegisterClass_Motion();
    RegisterClass_AnimatorOverrideController();
}

void RegisterModule_Animation()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterAnimationClasses;
    info.registerBindings = nullptr;
    RegisterModuleInfo(info);
}
