// Test helper of the allocator tests: collects every line logged while it lives, instead of
// printing it, so that a test can assert on the messages.
#pragma once

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <string>
#include <vector>

class AllocatorTestLog
{
public:
    AllocatorTestLog()
    {
        Lines().clear();
        SetLogEntryHandler(Capture);
    }
    ~AllocatorTestLog() { SetLogEntryHandler(nullptr); }

    const std::vector<std::string>& GetLines() const { return Lines(); }
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    static bool Capture(LogType, const char* format, va_list args)
    {
        // Large enough for the out-of-memory report with its overview.
        static char buffer[40000];
        vsnprintf(buffer, sizeof(buffer), format, args);
        Lines().push_back(buffer);
        return false;
    }
};
