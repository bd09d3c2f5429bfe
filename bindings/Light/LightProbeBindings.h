// Registration of the internal calls of KorvaEngine.LightProbeGroup.
#pragma once

void ExportLightProbeBindings();
