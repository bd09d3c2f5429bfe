#include "Runtime/NavMesh/NavMeshCarving.h"

bool NavMeshCarving::Carve()
{
    return false;
}
