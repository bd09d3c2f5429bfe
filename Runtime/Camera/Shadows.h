// Shadows: what the device must offer before any light can cast shadows; shadow maps are
// rendered by the render loops through what this file grows into.
#pragma once

// The device renders into textures, runs shader level 20 or above, has the depth render-texture
// format, renders into cube maps and has non-power-of-two textures in some form.
bool CheckPlatformSupportsShadows();

// "SHADOWS_OFF" on and every other shadow keyword off, as drawing without shadow maps needs.
void SetNoShadowsKeywords();
