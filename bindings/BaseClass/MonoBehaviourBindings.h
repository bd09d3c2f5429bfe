// Registration of the script component's internal calls (invokes and coroutines) and of the
// script Coroutine object's release.
#pragma once

void ExportKorvaEngineMonoBehaviour();
