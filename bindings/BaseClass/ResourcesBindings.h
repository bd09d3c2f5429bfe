// Registration of the base-class family's internal calls: the loading of listed resources by
// path from scripts.
#pragma once

void ExportBaseClass();
