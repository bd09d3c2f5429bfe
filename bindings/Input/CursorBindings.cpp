// The internal call of the script class Cursor: the cursor made from a texture and its hotspot,
// as a system cursor or drawn by the engine; a null or destroyed texture brings back the game's
// default cursor. It checks that it runs on the main thread.
#include "bindings/Input/CursorBindings.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"

namespace CursorBindings
{
namespace
{
// Any mode but the hardware one draws the texture in software.
void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ReadOnlyScriptingObjectOfType<Texture2D> texture, const Vector2f* hotspot, int mode)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_SetCursor");
    const Cursors::CursorMode cursorMode = mode == Cursors::kAutoHardwareCursor ? Cursors::kAutoHardwareCursor : Cursors::kForceSoftwareCursor;
    Cursors::SetCursor(texture.GetPtr(), *hotspot, cursorMode);
}
}
}

void ExportCursorBindings()
{
    mono_add_internal_call("KorvaEngine.Cursor::INTERNAL_CALL_SetCursor", reinterpret_cast<const void*>(&CursorBindings::Cursor_CUSTOM_INTERNAL_CALL_SetCursor));
}
