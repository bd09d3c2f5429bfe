// Registration of the compute shader and compute buffer family's internal calls.
#pragma once

void ExportKorvaEngineComputeShader();
