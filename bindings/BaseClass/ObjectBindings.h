// Registration of the internal calls of KorvaEngine.Object.
#pragma once

void ExportKorvaEngineObject();
