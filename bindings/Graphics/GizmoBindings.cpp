// The internal calls of the static script class Gizmos. Gizmos are the editor's drawing: in the
// player every member checks that it runs on the main thread and does nothing more; the colour
// reads white and the matrix the identity, whatever a script set.
#include "bindings/Graphics/GizmoBindings.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace GizmoBindings
{
namespace
{
// The parameters stay unnamed because nothing reads them, but their types and order must still
// match the script declaration, since the runtime calls the function by it.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawLine");
}

// The centre and the radius are ignored, so a null or negative value has no effect here.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f*, float)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawWireSphere");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f*, float)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawSphere");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawWireCube");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f*, const Vector3f*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawCube");
}

// The icon's name is never read, so no string is converted and no file is looked for.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f*, ScriptingStringPtr, ScriptingBool)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawIcon");
}

// The texture and material are not even looked up.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf*, ScriptingObjectPtr, int, int, int, int, ScriptingObjectPtr)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawGUITexture");
}

// The colour returns through the pointer, so the function must write it: without that the script
// would read whatever its variable held before.
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_color");
    *value = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// The value is dropped, not stored: a script that sets red and reads the colour back gets white.
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_color");
}

// Like the colour, the matrix must be written on every call, and a matrix set earlier does not
// show in it.
void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f* value)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_get_matrix");
    *value = Matrix4x4f::identity;
}

// Nothing is kept, so the getter needs no shared state and no reset between scenes.
void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f*)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_set_matrix");
}

void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f*, float, float, float, float)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawFrustum");
}

// The two tables are matched by position: the name at index i is bound to the function at index i,
// for example index 7 to the colour getter. A new member must be added at the same place in both.
const char* const s_GizmoBindings_IcallNames[] = {
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawLine",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawWireSphere",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawSphere",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawWireCube",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawCube",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawIcon",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawGUITexture",
    "KorvaEngine.Gizmos::INTERNAL_get_color",
    "KorvaEngine.Gizmos::INTERNAL_set_color",
    "KorvaEngine.Gizmos::INTERNAL_get_matrix",
    "KorvaEngine.Gizmos::INTERNAL_set_matrix",
    "KorvaEngine.Gizmos::INTERNAL_CALL_DrawFrustum",
};

// The cast to a plain pointer drops the signature, so the compiler cannot tell when two entries
// are swapped or a parameter list differs from the script's.
const void* const s_GizmoBindings_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawLine),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawCube),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_get_color),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_set_color),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_get_matrix),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_set_matrix),
    reinterpret_cast<const void*>(&Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum),
};
}
}

// The calls are registered although they draw nothing: Mono raises a missing-method exception when
// a script calls an internal call that has no function, so scripts with gizmo code need these
// entries to run in the player.
void ExportGizmoBindings()
{
    AddInternalCalls(GizmoBindings::s_GizmoBindings_IcallNames, GizmoBindings::s_GizmoBindings_IcallFuncs);
}
