// Forcing a LOD group's level through its LOD group manager entry.
#include "Runtime/Utilities/LODUtility.h"

#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Utilities/LogAssert.h"

void ForceLODLevel(const LODGroup& group, int level)
{
    if (level >= group.GetLODCount() || group.GetLODGroupManagerIndex() < 0)
    {
        WarningString("SetLODs: Attempting to force a LOD outside the number available LODs");
        return;
    }
    // The reserved entry of a disabled group is never evaluated, so it keeps no forcing.
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (manager == nullptr)
        return;
    manager->SetForceLODMask(group.GetLODGroupManagerIndex(), level < 0 ? 0u : 1u << level);
}
