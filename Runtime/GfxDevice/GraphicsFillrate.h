// Pixel fill rates of known GPUs by PCI vendor and device ID, for shaders and scripts that
// pick cheaper paths on slow hardware.
#pragma once

// Megapixels per second, or -1 for a GPU the table does not know.
int GetGraphicsPixelFillrate(int vendorID, int deviceID);
