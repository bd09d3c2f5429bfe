// Registration of the internal calls of KorvaEngine.Transform.
#pragma once

void ExportKorvaEngineTransform();
