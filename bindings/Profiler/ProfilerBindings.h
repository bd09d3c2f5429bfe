// Registration of the script profiler's internal calls.
#pragma once

void ExportKorvaEngineProfiler();
