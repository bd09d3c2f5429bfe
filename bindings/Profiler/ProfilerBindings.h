// The internal calls of KorvaEngine.Profiler, registered by the base-class family.
#pragma once

void RegisterProfilerICalls();
