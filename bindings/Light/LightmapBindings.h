// The internal calls of KorvaEngine.LightProbes and KorvaEngine.LightmapSettings, part of the
// graphics family's registration.
#pragma once

void AddLightmapInternalCalls();
