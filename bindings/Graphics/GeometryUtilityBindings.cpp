// The internal calls of the static script class GeometryUtility: the six normalised frustum planes
// of a matrix written into a script array, and bounds tested against an array of planes. Both
// check that they run on the main thread; a plane array that cannot hold six planes is refused.
#include "bindings/Graphics/GeometryUtilityBindings.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <type_traits>

// The script Plane and Bounds are the engine's, element for element.
static_assert(sizeof(Plane) == 16 && std::is_trivially_copyable_v<Plane>, "Plane is a normal and a distance");
static_assert(sizeof(AABB) == 24 && std::is_trivially_copyable_v<AABB>, "Bounds is a centre and an extent");

namespace GeometryUtilityBindings
{
namespace
{
const int kFrustumPlaneCount = 6;

Plane* PlaneElements(MonoArray* planes)
{
    return reinterpret_cast<Plane*>(mono_array_addr_with_size(planes, sizeof(Plane), 0));
}

// Six planes are written whatever the array holds: a shorter or null one would be written past.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f* worldToProjectionMatrix)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_Internal_ExtractPlanes");
    if (planes == nullptr)
        Scripting::RaiseArgumentException("%s", "The planes array is null; it must have room for 6 planes");
    if (mono_array_length_safe(planes) < kFrustumPlaneCount)
        Scripting::RaiseArgumentException("The planes array has %d elements; it must have room for 6 planes", mono_array_length_safe(planes));
    ExtractProjectionPlanes(*worldToProjectionMatrix, PlaneElements(planes));
}

// No planes (a null array among them) leave nothing to be outside of.
ScriptingBool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB* bounds)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_TestPlanesAABB");
    const int count = mono_array_length_safe(planes);
    if (count == 0)
        return 1;
    return TestPlanesAABB(PlaneElements(planes), count, *bounds) ? 1 : 0;
}

const char* const s_GeometryUtility_IcallNames[] = {
    "KorvaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
    "KorvaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
};

const void* const s_GeometryUtility_IcallFuncs[] = {
    reinterpret_cast<const void*>(&GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes),
    reinterpret_cast<const void*>(&GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB),
};
}
}

void AddGeometryUtilityInternalCalls()
{
    AddInternalCalls(GeometryUtilityBindings::s_GeometryUtility_IcallNames, GeometryUtilityBindings::s_GeometryUtility_IcallFuncs);
}
