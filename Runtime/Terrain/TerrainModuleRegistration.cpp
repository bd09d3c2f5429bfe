// The terrain module's registration: its record in the module table and the 2 classes it
// queues when the engine registers all classes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"

void RegisterClass_TerrainData();
void RegisterClass_Tree();

void RegisterTerrainClasses(ClassRegistrationContext&)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}

void RegisterModule_Terrain()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterTerrainClasses;
    info.registerBindings = nullptr;
    RegisterModuleInfo(info);
}
