// Registration of the internal calls of the script Gradient class.
#pragma once

void ExportGradientBindings();
