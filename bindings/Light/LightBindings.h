// Registration of the internal calls of KorvaEngine.Light.
#pragma once

void ExportKorvaEngineLight();
