// For a test's scope, the record-and-replay log's abort path ends the replay in place of the
// process: the exit statuses it asked for are kept. Afterwards the log is closed and its mode
// forgotten.
#pragma once

#include <vector>

#include "Runtime/Misc/ReproductionLog.h"

class ReproductionExitCapture
{
public:
    ReproductionExitCapture()
    {
        Statuses().clear();
        SetReproductionExitFunction(&Record);
    }
    ~ReproductionExitCapture()
    {
        SetReproductionExitFunction(nullptr);
        ResetReproductionLog();
    }
    ReproductionExitCapture(const ReproductionExitCapture&) = delete;
    ReproductionExitCapture& operator=(const ReproductionExitCapture&) = delete;

    static std::vector<int>& Statuses()
    {
        static std::vector<int> statuses;
        return statuses;
    }

private:
    static void Record(int status) { Statuses().push_back(status); }
};
