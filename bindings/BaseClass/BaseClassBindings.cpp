// The base-class family's registration, class by class in the family's order.
#include "bindings/BaseClass/BaseClassBindings.h"

#include "bindings/BaseClass/ResourcesBindings.h"
#include "bindings/Profiler/ProfilerBindings.h"

void ExportBaseClass()
{
    RegisterLayerMaskICalls();
    RegisterSystemInfoICalls();
    RegisterScriptableObjectICalls();
    RegisterResourcesICalls();
    RegisterProfilerICalls();
    RegisterReproductionICalls();
}
