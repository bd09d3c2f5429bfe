// RegisterAllClasses: queues the object layer's classes, then, through the function the runtime
// installs (Runtime/Misc/RuntimeClassRegistration.cpp), the runtime's classes and every module's.
// The order of the calls does not matter: the callbacks are stored and run by class ID.
#include "Runtime/BaseClasses/ClassRegistration.h"

void RegisterClass_GameObject();
void RegisterClass_Component();
void RegisterClass_LevelGameManager();
void RegisterClass_Transform();
void RegisterClass_GlobalGameManager();
void RegisterClass_Behaviour();
void RegisterClass_GameManager();
void RegisterClass_EditorExtension();
void RegisterClass_TagManager();
void RegisterClass_NamedObject();

namespace
{
constinit RegisterClassesFunction* gRegisterRuntimeClasses = nullptr;
}

void SetRegisterRuntimeClassesFunction(RegisterClassesFunction* function)
{
    gRegisterRuntimeClasses = function;
}

void RegisterAllClasses()
{
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_GlobalGameManager();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_TagManager();
    RegisterClass_NamedObject();

    if (gRegisterRuntimeClasses != nullptr)
        gRegisterRuntimeClasses();
}
