// Registration of the script logging family's internal calls.
#pragma once

void ExportKorvaEngineDebug();
