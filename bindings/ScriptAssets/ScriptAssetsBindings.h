// Registration of the script asset family's internal calls.
#pragma once

void ExportScriptAssets();
