// Registration of the shader and material family's internal calls.
#pragma once

void ExportShaderBindings();
