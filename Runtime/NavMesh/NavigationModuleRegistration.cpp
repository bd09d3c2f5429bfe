// The navigation module's registration: its record in the module table, the 6 classes it
// queues when the engine registers all classes, and its internal calls.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/NavMesh/NavMeshBindings.h"
#include "bindings/NavMesh/NavMeshObstacleBindings.h"

void RegisterClass_NavMeshLayers();
void RegisterClass_OffMeshLink();
void RegisterClass_NavMesh();
void RegisterClass_NavMeshAgent();
void RegisterClass_NavMeshSettings();
void RegisterClass_NavMeshObstacle();

void RegisterNavMeshClasses(ClassRegistrationContext&)
{
    RegisterClass_NavMeshLayers();
    RegisterClass_NavMesh();
    RegisterClass_NavMeshAgent();
    RegisterClass_NavMeshSettings();
    RegisterClass_OffMeshLink();
    RegisterClass_NavMeshObstacle();
}

// The static queries with the off-mesh link members, then the paths, the agent and the obstacle.
void RegisterNavmeshICallModule()
{
    ExportNavMeshBindings();
    ExportNavMeshPathBindings();
    ExportNavMeshAgentBindings();
    ExportNavMeshObstacleBindings();
}

void RegisterModule_Navigation()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterNavMeshClasses;
    info.registerBindings = &RegisterNavmeshICallModule;
    RegisterModuleInfo(info);
}
