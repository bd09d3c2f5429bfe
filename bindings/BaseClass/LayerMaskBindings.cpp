// The internal calls of KorvaEngine.LayerMask: layer names to numbers and back, from the tag
// manager's layer table.
#include "bindings/BaseClass/BaseClassBindings.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"

namespace
{
// A number outside 0 .. 31 is logged by the lookup and gives the empty name.
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    SCRIPTINGAPI_THREAD_CHECK("LayerToName");
    return scripting_string_new(LayerToString((uint32_t)layer));
}

int LayerMask_CUSTOM_NameToLayer(ICallString layerName)
{
    SCRIPTINGAPI_THREAD_CHECK("NameToLayer");
    return StringToLayer(layerName.AsUTF8());
}
}

void RegisterLayerMaskICalls()
{
    mono_add_internal_call("KorvaEngine.LayerMask::LayerToName", reinterpret_cast<const void*>(&LayerMask_CUSTOM_LayerToName));
    mono_add_internal_call("KorvaEngine.LayerMask::NameToLayer", reinterpret_cast<const void*>(&LayerMask_CUSTOM_NameToLayer));
}
