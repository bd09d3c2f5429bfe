// The 2D physics module's registration: its record in the module table, the 14 classes it
// queues when the engine registers all classes, settings and bodies first, and its script
// bindings.
#include "Runtime/Physics2D/Physics2DModuleRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/Physics2D/Physics2DBindings.h"

// Hands the engine two function pointers, one that queues the module's classes and one that
// exports its script bindings; registering the module runs neither, and the engine calls them
// later through the record. The class functions are declared by hand here, so a new class needs
// both a declaration and a call in the list, and a misspelt name only fails at link time.
void RegisterClass_Physics2DSettings();
void RegisterClass_Rigidbody2D();
void RegisterClass_Collider2D();
void RegisterClass_CircleCollider2D();
void RegisterClass_PolygonCollider2D();
void RegisterClass_PolygonColliderBase2D();
void RegisterClass_BoxCollider2D();
void RegisterClass_EdgeCollider2D();
void RegisterClass_Joint2D();
void RegisterClass_SpringJoint2D();
void RegisterClass_DistanceJoint2D();
void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
void RegisterClass_PhysicsMaterial2D();

// The context is not used. The order of the calls is checked by a test that compares the class IDs
// one by one, so moving a line means changing that list too.
void RegisterPhysics2DClasses(ClassRegistrationContext&)
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PolygonColliderBase2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_Joint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_PhysicsMaterial2D();
}

void RegisterPhysics2DICallModule()
{
    ExportPhysics2DBindings();
}

void RegisterModule_Physics2D()
{
    ModuleRegistrationInfo info;
    // The address also identifies the module: the test finds this record by comparing it.
    info.registerClassList = &RegisterPhysics2DClasses;
    info.registerBindings = &RegisterPhysics2DICallModule;
    RegisterModuleInfo(info);
}
