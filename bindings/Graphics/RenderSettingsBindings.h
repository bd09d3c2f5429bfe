// The internal calls of KorvaEngine.RenderSettings and KorvaEngine.QualitySettings, part of the
// graphics family's registration.
#pragma once

void AddRenderSettingsInternalCalls();
