// The 2D physics module's entry: its record in the module table, the class list it queues when
// the engine registers all classes, and its internal-call hook.
#pragma once

class ClassRegistrationContext;

void RegisterPhysics2DClasses(ClassRegistrationContext& context);
// Registers the internal calls of the 2D physics script classes.
void RegisterPhysics2DICallModule();
void RegisterModule_Physics2D();
