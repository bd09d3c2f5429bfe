// The physics module's registration: its record in the module table and the 23 classes it
// queues when the engine registers all classes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterClass_Rigidbody();
void RegisterClass_PhysicsManager();
void RegisterClass_Collider();
void RegisterClass_Joint();
void RegisterClass_HingeJoint();
void RegisterClass_MeshCollider();
void RegisterClass_BoxCollider();
void RegisterClass_ConstantForce();
void RegisterClass_PhysicMaterial();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();
void RegisterClass_FixedJoint();
void RegisterClass_RaycastCollider();
void RegisterClass_CharacterController();
void RegisterClass_CharacterJoint();
void RegisterClass_SpringJoint();
void RegisterClass_WheelCollider();
void RegisterClass_ConfigurableJoint();
void RegisterClass_TerrainCollider();
void RegisterClass_InteractiveCloth();
void RegisterClass_ClothRenderer();
void RegisterClass_SkinnedCloth();
void RegisterClass_Cloth();

void RegisterPhysicsClasses(ClassRegistrationContext&)
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_TerrainCollider();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    RegisterClass_Cloth();
}

void RegisterModule_Physics()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterPhysicsClasses;
    info.registerBindings = nullptr;
    RegisterModuleInfo(info);
}
