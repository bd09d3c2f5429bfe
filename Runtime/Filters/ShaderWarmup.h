// Shader warm-up: drawing every variant of every loaded shader once, off-screen, so that the
// driver compiles them before the game needs them rather than in the middle of a frame.
#pragma once

void WarmupAllShaders();
