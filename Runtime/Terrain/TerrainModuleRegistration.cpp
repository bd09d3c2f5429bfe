// The terrain module's registration: its record in the module table, the 2 classes it queues
// when the engine registers all classes, and its internal calls.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "bindings/Terrain/TerrainDataBindings.h"
#include "bindings/Terrain/TerrainsBindings.h"
#include "bindings/Terrain/WindZoneBindings.h"

void RegisterClass_TerrainData();
void RegisterClass_Tree();

void RegisterTerrainClasses(ClassRegistrationContext&)
{
    RegisterClass_TerrainData();
    RegisterClass_Tree();
}

// The terrain component and tree first; the terrain data and wind zone calls follow them.
void RegisterTerrainICallModule()
{
    ExportTerrains();
    ExportTerrainDataBindings();
    ExportWindZoneBindings();
}

void RegisterModule_Terrain()
{
    ModuleRegistrationInfo info;
    info.registerClassList = &RegisterTerrainClasses;
    info.registerBindings = &RegisterTerrainICallModule;
    RegisterModuleInfo(info);
}
