// Registration of the input family's internal calls: Input, Touch, Gyroscope, LocationService
// and Compass.
#pragma once

void ExportKorvaEngineInput();
