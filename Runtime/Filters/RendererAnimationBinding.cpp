// Installing and removing the renderer animation bindings. No renderer binding handler exists
// yet, so clips bind no renderer property and there is nothing to install.
#include "Runtime/Filters/RendererAnimationBinding.h"

void InitializeRendererAnimationBindingInterface()
{
}

void CleanupRendererAnimationBindingInterface()
{
}
