// Operations on a LOD group that scripts reach: forcing it to one level of detail.
#pragma once

class LODGroup;

// A negative level clears the forcing; any level below the group's level count is drawn from
// then on whatever the distance. Other levels, or a group that is not registered, only warn.
void ForceLODLevel(const LODGroup& group, int level);
