// What every run of the sample game must show in its log, whether played, recorded or
// replayed: both levels' scripts in order, the first level's gone with it, and no error of a
// script, the engine or a library the player calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

// Both levels' scripts ran in order, the first level's stopped with it, and neither a script nor
// the engine logged an error.
inline void ExpectBothLevelsPlayedCleanly(const std::string& log)
{
    // Each line in the order the game logs it; each must follow the one before.
    const char* const lines[] = {
        "SampleMover Awake",
        "SampleMover Start at x=0.0",
        "SampleMover Update 1 moved to x=0.5",
        "SampleMover Update 2 moved to x=1.0",
        "SampleMover Update 3 moved to x=1.5",
        "SampleMover loads level 1",
        "SampleFinisher Awake in level 1",
        "SampleFinisher Start",
        "SampleFinisher reads Hello from the resources among 1",
        "SampleFinisher Update 1",
        "SampleFinisher Update 3",
        "SampleFinisher quits",
        "SampleFinisher OnApplicationQuit",
    };
    size_t position = 0;
    for (const char* line : lines)
    {
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        position = found + 1;
    }
    // The first level's script is gone with its level: it never runs in the second.
    EXPECT_EQ(log.find("SampleMover Update 4"), std::string::npos) << log;
    EXPECT_EQ(log.find("SampleFinisher Update 4"), std::string::npos) << log;
    EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
    // An entry that names an engine source file is an error, a warning or a failed assertion of
    // the engine (its plain messages carry no place); a clean run logs none.
    for (const char* engineFolder : { "(Filename: ../Runtime/", "(Filename: ../bindings/", "(Filename: ../PlatformDependent/", "(Filename: ../External/" })
        EXPECT_EQ(log.find(engineFolder), std::string::npos) << engineFolder << "\n" << log;
    // Nor does a library the player calls print an error of its own; the device's extension
    // list is the one line that may hold the word ("GL_KHR_no_error").
    std::istringstream logLines(log);
    std::string line;
    while (std::getline(logLines, line))
    {
        if (line.rfind("    Extensions:", 0) == 0)
            continue;
        std::string lower(line.size(), ' ');
        std::transform(line.begin(), line.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
        EXPECT_EQ(lower.find("error"), std::string::npos) << line;
    }
}
