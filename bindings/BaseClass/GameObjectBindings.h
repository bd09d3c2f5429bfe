// Registration of the internal calls of KorvaEngine.GameObject.
#pragma once

void ExportKorvaEngineGameObject();
