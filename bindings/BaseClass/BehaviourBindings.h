// Registration of the internal calls of KorvaEngine.Behaviour.
#pragma once

void ExportKorvaEngineBehaviour();
