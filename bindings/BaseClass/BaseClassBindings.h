// Registration of the base-class family: the internal calls of LayerMask, SystemInfo,
// ScriptableObject, Resources, Profiler and KorvaEngineInternal.Reproduction, in that order.
// Coroutine's one member is registered with the script component's family.
#pragma once

void ExportBaseClass();

// Each class's calls, defined beside the class's other binding code.
void RegisterLayerMaskICalls();
void RegisterSystemInfoICalls();
void RegisterScriptableObjectICalls();
void RegisterReproductionICalls();
