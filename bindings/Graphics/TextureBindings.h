// Registration of the texture family's internal calls (textures and render textures).
#pragma once

void ExportTextureBindings();
