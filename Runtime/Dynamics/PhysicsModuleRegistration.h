// The physics module's entry: its record in the module table, the class list it queues when the
// engine registers all classes, and its internal-call hook.
#pragma once

class ClassRegistrationContext;

// The class registration functions in the order the module calls them.
enum { kPhysicsClassCount = 23 };
typedef void PhysicsClassRegistration();
extern PhysicsClassRegistration* const kPhysicsClassRegistrations[kPhysicsClassCount];

void RegisterPhysicsClasses(ClassRegistrationContext& context);
// Registers the internal calls of the physics script classes.
void RegisterPhysicsICallModule();
void RegisterModule_Physics();
