// Registration of the internal calls of KorvaEngine.Component.
#pragma once

void ExportKorvaEngineComponent();
