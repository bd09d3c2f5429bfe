// Registration of the crash-report family's internal calls.
#pragma once

void ExportCrashReporter();
