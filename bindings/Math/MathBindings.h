// Registration of the internal calls of the script math value types and Mathf.
#pragma once

void ExportMath();
