// Registration of the internal calls of KorvaEngine.Camera.
#pragma once

void ExportKorvaEngineCamera();
