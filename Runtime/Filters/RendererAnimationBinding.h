// The animation bindings through which clips drive renderer properties: a slot's material, a
// material property in the renderer's property block, a sprite renderer's sprite. Installed in
// the generic binding cache when the renderer class initialises.
#pragma once

void InitializeRendererAnimationBindingInterface();
void CleanupRendererAnimationBindingInterface();
