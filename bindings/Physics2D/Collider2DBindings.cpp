// The internal calls of KorvaEngine.Collider2D and its shapes (circle, box, edge and polygon) and
// of KorvaEngine.PhysicsMaterial2D. Each resolves its object after reading its arguments; the work
// that needs engine memory runs in helpers after that, since a raise unwinds past destructors.
#include "bindings/Physics2D/Physics2DBindingFunctions.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bindings/BaseClass/NamedObjectCreation.h"
#include "bindings/Graphics/ScriptValueArrays.h"

namespace
{
// A new script array of Vector2 holding the points.
ScriptingArrayPtr NewPointArray2D(const Vector2f* points, size_t count)
{
    // The points are copied, so a script that edits the returned array changes nothing in the
    // collider until it assigns the array back.
    return ScriptValueArrays::NewCopy(ScriptValueArrays::Classes().vector2, points, count);
}

// Replaces the polygon's points, then has the collider rebuilt from them. The caller dereferences
// its collider argument first, so a missing collider raises before this helper starts.
void SetPolygonPoints(PolygonCollider2D& polygon, ScriptingArrayPtr points)
{
    polygon.GetPolygon().SetPoints(ScriptValueArrays::Elements<Vector2f>(points), ScriptValueArrays::Length(points));
    // GetPolygon hands out the stored polygon for editing; without this call the collider would go
    // on with what it built from the old points.
    polygon.RefreshPoly();
}

// Any index is handed on: the polygon refuses one outside its paths (but 0 on no path) with its
// own error; the collider builds again either way.
void SetPolygonPath(PolygonCollider2D& polygon, int index, ScriptingArrayPtr points)
{
    // The path owns temporary memory that its destructor gives back. It therefore lives in this
    // helper, entered after the collider has been resolved, and not in the internal call, where a
    // raise would skip the destructor.
    Polygon2D::TPath path(kMemTempAlloc);
    const Vector2f* elements = ScriptValueArrays::Elements<Vector2f>(points);
    // The elements are copied into the path before the polygon sees them; an array of length 0
    // gives an empty path.
    path.assign(elements, elements + ScriptValueArrays::Length(points));
    polygon.GetPolygon().SetPath(index, path);
    polygon.RefreshPoly();
}

// Adds up the points of all paths, so a square outline with a triangular hole gives 4 + 3 = 7. A
// polygon without paths gives 0.
int TotalPointCount(const Polygon2D& polygon)
{
    size_t total = 0;
    for (const Polygon2D::TPath& path : polygon.GetPaths())
        total += path.size();
    return (int)total;
}
}

// ---- Collider2D ----

ScriptingBool Collider2D_Get_Custom_PropIsTrigger(ScriptCollider2D self)
{
    // The thread check comes before self is touched, here and in the other internal calls, and is
    // given the name of the script member being called.
    SCRIPTINGAPI_THREAD_CHECK("get_isTrigger");
    // The flag is turned into exactly 1 or 0 for the script side; the setter below takes any value
    // other than 0 as true.
    return self->GetIsTrigger() ? 1 : 0;
}

void Collider2D_Set_Custom_PropIsTrigger(ScriptCollider2D self, ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_isTrigger");
    self->SetIsTrigger(value != 0);
}

ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_attachedRigidbody");
    // The script gets the wrapper of the body, not the native pointer.
    return Scripting::ScriptingWrapperFor(self->GetRigidbody());
}

int Collider2D_Get_Custom_PropShapeCount(ScriptCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_shapeCount");
    return self->GetShapeCount();
}

ScriptingBool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(ScriptCollider2D self, const Vector2f* point)
{
    // The point comes by pointer, as vector arguments do in these calls, and is read here without
    // being kept.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_OverlapPoint");
    return self->OverlapPoint(*point) ? 1 : 0;
}

ScriptingObjectPtr Collider2D_Get_Custom_PropSharedMaterial(ScriptCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_sharedMaterial");
    PhysicsMaterial2D* material = self->GetMaterial();
    return Scripting::ScriptingWrapperFor(material);
}

// The wrapper's ID, neither resolved nor tested; the live shapes keep their values.
void Collider2D_Set_Custom_PropSharedMaterial(ScriptCollider2D self, ScriptPhysicsMaterial2D value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_sharedMaterial");
    // A null reference from the script becomes instance ID 0, which stands for no material. Any
    // other value is stored by its ID alone, so assigning a material does not look the object up.
    const int instanceID = value.IsNull() ? 0 : value.GetInstanceID();
    self->SetMaterial(PPtr<PhysicsMaterial2D>(instanceID));
}

// ---- CircleCollider2D ----

void CircleCollider2D_CUSTOM_INTERNAL_get_center(ScriptCircleCollider2D self, Vector2f* value)
{
    // Vector results are written through the out pointer, while single numbers are returned
    // directly.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void CircleCollider2D_CUSTOM_INTERNAL_set_center(ScriptCircleCollider2D self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

float CircleCollider2D_Get_Custom_PropRadius(ScriptCircleCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_radius");
    return self->GetRadius();
}

void CircleCollider2D_Set_Custom_PropRadius(ScriptCircleCollider2D self, float value)
{
    // The value goes on as it came; any limit on the radius is up to the collider.
    SCRIPTINGAPI_THREAD_CHECK("set_radius");
    self->SetRadius(value);
}

// ---- BoxCollider2D ----

void BoxCollider2D_CUSTOM_INTERNAL_get_center(ScriptBoxCollider2D self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_center");
    *value = self->GetCenter();
}

void BoxCollider2D_CUSTOM_INTERNAL_set_center(ScriptBoxCollider2D self, const Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_center");
    self->SetCenter(*value);
}

void BoxCollider2D_CUSTOM_INTERNAL_get_size(ScriptBoxCollider2D self, Vector2f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_size");
    *value = self->GetSize();
}

void BoxCollider2D_CUSTOM_INTERNAL_set_size(ScriptBoxCollider2D self, const Vector2f* value)
{
    // As with the radius, the size is not checked here.
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_size");
    self->SetSize(*value);
}

// ---- EdgeCollider2D ----

void EdgeCollider2D_CUSTOM_Reset(ScriptEdgeCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("Reset");
    self->Reset();
}

int EdgeCollider2D_Get_Custom_PropEdgeCount(ScriptEdgeCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_edgeCount");
    return self->GetEdgeCount();
}

int EdgeCollider2D_Get_Custom_PropPointCount(ScriptEdgeCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pointCount");
    // The container counts in size_t and the script property is an int, hence the cast.
    return (int)self->GetPoints().size();
}

ScriptingArrayPtr EdgeCollider2D_Get_Custom_PropPoints(ScriptEdgeCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_points");
    // This is a reference to the collider's own list, not a copy; it is used up at once by the
    // copy into the script array.
    const dynamic_array<Vector2f>& points = self->GetPoints();
    return NewPointArray2D(points.data(), points.size());
}

void EdgeCollider2D_Set_Custom_PropPoints(ScriptEdgeCollider2D self, ScriptingArrayPtr value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_points");
    const Vector2f* points = ScriptValueArrays::Elements<Vector2f>(value);
    const size_t count = ScriptValueArrays::Length(value);
    // The collider judges the points and answers false when it refuses them. The script then gets
    // a logged error and no exception, so its code runs on after the assignment.
    if (!self->SetPoints(points, count))
        ErrorString("Invalid points assigned to 2D edge collider.");
}

// ---- PolygonCollider2D ----

ScriptingArrayPtr PolygonCollider2D_Get_Custom_PropPoints(ScriptPolygonCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_points");
    const Polygon2D& polygon = self->GetPoly();
    // Without paths there is no path 0 to read, so the script gets an array of length 0. This test
    // must stay ahead of the GetPath(0) calls.
    if (polygon.GetPathCount() == 0)
        return NewPointArray2D(nullptr, 0);
    // The property covers path 0 alone; a script reaches further paths through GetPath with their
    // index.
    return NewPointArray2D(polygon.GetPath(0).data(), polygon.GetPath(0).size());
}

void PolygonCollider2D_Set_Custom_PropPoints(ScriptPolygonCollider2D self, ScriptingArrayPtr value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_points");
    // Dereferencing self here does the lookup, so any raise for a missing collider happens before
    // the helper runs.
    SetPolygonPoints(*self, value);
}

ScriptingArrayPtr PolygonCollider2D_CUSTOM_GetPath(ScriptPolygonCollider2D self, int index)
{
    SCRIPTINGAPI_THREAD_CHECK("GetPath");
    const Polygon2D& polygon = self->GetPoly();
    // With two paths, indices 0 and 1 pass while -1 and 2 raise. With no paths every index raises,
    // unlike the points property, which returns an empty array. The raise does not come back, so
    // the read below it has a valid index.
    if (index < 0 || index >= polygon.GetPathCount())
        Scripting::RaiseOutOfRangeException("Path %d does not exist.", index);
    return NewPointArray2D(polygon.GetPath(index).data(), polygon.GetPath(index).size());
}

void PolygonCollider2D_CUSTOM_SetPath(ScriptPolygonCollider2D self, int index, ScriptingArrayPtr points)
{
    SCRIPTINGAPI_THREAD_CHECK("SetPath");
    // Unlike GetPath, this call does not test the index itself and raises nothing for a bad one;
    // the helper passes it to the polygon.
    SetPolygonPath(*self, index, points);
}

int PolygonCollider2D_Get_Custom_PropPathCount(ScriptPolygonCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_pathCount");
    return self->GetPoly().GetPathCount();
}

// A negative count is no count of paths: it leaves none.
void PolygonCollider2D_Set_Custom_PropPathCount(ScriptPolygonCollider2D self, int value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_pathCount");
    // The collider is resolved once and the reference reused, so the edit and the rebuild act on
    // the same object with a single lookup.
    PolygonCollider2D& polygon = *self;
    // The clamp turns -3 into 0, while 4 stays 4.
    polygon.GetPolygon().SetPathCount(value < 0 ? 0 : value);
    polygon.RefreshPoly();
}

int PolygonCollider2D_CUSTOM_GetTotalPointCount(ScriptPolygonCollider2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("GetTotalPointCount");
    // This counts the points of every path, so it can be larger than the length of the points
    // array, which holds path 0 only.
    return TotalPointCount(self->GetPoly());
}

// The arguments are checked before the collider is looked up.
void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(ScriptPolygonCollider2D self, int sides, const Vector2f* scale, const Vector2f* offset)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_CreatePrimitive");
    // Three sides are the fewest accepted. A smaller count is logged and the collider keeps its
    // shape.
    if (sides <= 2)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    // Either axis at zero or below is enough to refuse the call: a scale of (1, 0) is logged and
    // changes nothing.
    if (scale->x <= 0.0f || scale->y <= 0.0f)
    {
        ErrorString("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    // This is the first use of self, so a missing collider raises only once the arguments have
    // passed; with refused arguments the script sees just the logged error.
    self->CreatePrimitive(sides, *scale, *offset);
}

// ---- PhysicsMaterial2D ----

// Reset, then named, before the wrapper is bound.
void PhysicsMaterial2D_CUSTOM_Internal_Create(ScriptingObjectOfType<PhysicsMaterial2D> mat, ICallString name)
{
    SCRIPTINGAPI_THREAD_CHECK("Internal_Create");
    // The shared helper does the whole job: it makes the native material and ties it to the script
    // object passed in.
    CreateNamedObjectForScript(mat, name);
}

float PhysicsMaterial2D_Get_Custom_PropFriction(ScriptPhysicsMaterial2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_friction");
    return self->GetFriction();
}

void PhysicsMaterial2D_Set_Custom_PropFriction(ScriptPhysicsMaterial2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_friction");
    // Friction, like bounciness below, is passed on without a range check here.
    self->SetFriction(value);
}

float PhysicsMaterial2D_Get_Custom_PropBounciness(ScriptPhysicsMaterial2D self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_bounciness");
    return self->GetBounciness();
}

void PhysicsMaterial2D_Set_Custom_PropBounciness(ScriptPhysicsMaterial2D self, float value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_bounciness");
    self->SetBounciness(value);
}
