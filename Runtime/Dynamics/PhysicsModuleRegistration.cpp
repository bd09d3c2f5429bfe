// The physics module's registration: its record in the module table, the 23 classes it queues
// when the engine registers all classes, and its script bindings.
#include "Runtime/Dynamics/PhysicsModuleRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/Physics/PhysicsBindings.h"

// Connects the physics classes and script bindings to the engine's module table by function
// pointers. RegisterModule_Physics only hands over a record with two callbacks; the classes are
// registered when the first callback runs and the script calls are exported when the second does.
// The class callback walks a fixed table built from the functions declared here, so no class
// header is needed.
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
void RegisterClass_Cloth();
void RegisterClass_InteractiveCloth();
void RegisterClass_ClothRenderer();
void RegisterClass_SkinnedCloth();
void RegisterClass_TerrainCollider();

// Entries run in this order, which is not the order of class IDs: Cloth (183) comes before
// InteractiveCloth (160). A new class needs a declaration, an entry and a higher
// kPhysicsClassCount. Too many entries do not compile, but too few leave null pointers at the end
// that the loop below would call.
PhysicsClassRegistration* const kPhysicsClassRegistrations[kPhysicsClassCount] = {
    &RegisterClass_Rigidbody,
    &RegisterClass_PhysicsManager,
    &RegisterClass_Collider,
    &RegisterClass_Joint,
    &RegisterClass_HingeJoint,
    &RegisterClass_MeshCollider,
    &RegisterClass_BoxCollider,
    &RegisterClass_ConstantForce,
    &RegisterClass_PhysicMaterial,
    &RegisterClass_SphereCollider,
    &RegisterClass_CapsuleCollider,
    &RegisterClass_FixedJoint,
    &RegisterClass_RaycastCollider,
    &RegisterClass_CharacterController,
    &RegisterClass_CharacterJoint,
    &RegisterClass_SpringJoint,
    &RegisterClass_WheelCollider,
    &RegisterClass_ConfigurableJoint,
    &RegisterClass_Cloth,
    &RegisterClass_InteractiveCloth,
    &RegisterClass_ClothRenderer,
    &RegisterClass_SkinnedCloth,
    &RegisterClass_TerrainCollider,
};

// The context is unnamed because the registration functions take no arguments; the parameter is
// there to fit the record's callback type.
void RegisterPhysicsClasses(ClassRegistrationContext&)
{
    for (PhysicsClassRegistration* registerClass : kPhysicsClassRegistrations)
        registerClass();
}

void RegisterPhysicsICallModule()
{
    ExportNewDynamics();
}

void RegisterModule_Physics()
{
    ModuleRegistrationInfo info;
    // The module's test recognises its record by this exact function pointer, so a wrapper put
    // here would hide the record from it.
    info.registerClassList = &RegisterPhysicsClasses;
    info.registerBindings = &RegisterPhysicsICallModule;
    RegisterModuleInfo(info);
}
