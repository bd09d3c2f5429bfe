// The internal calls of KorvaEngine.OcclusionArea, OcclusionPortal, LensFlare, Projector and
// Skybox, part of the graphics family's registration.
#pragma once

void AddSceneComponentInternalCalls();
