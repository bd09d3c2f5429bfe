// What every run of the sample game must show in its log, whether played, recorded or
// replayed: both levels' scripts in order, the first level's gone with it, no error of a
// script, the engine or a library the player calls, and the playground's report of what each
// subsystem did by the reporter's frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

// The frame of the playground's report and of its screenshot (SampleReporter.kReportFrame).
const int kSampleReportFrame = 45;

// How many times the line stands in the text, the ones found not overlapping.
inline size_t CountOf(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

// Neither a script nor the engine nor a library the player calls logged an error.
inline void ExpectNoErrorLines(const std::string& log)
{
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
        "SampleMover Update 46 moved to x=23.0",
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
    EXPECT_EQ(log.find("SampleMover Update 47"), std::string::npos) << log;
    EXPECT_EQ(log.find("SampleFinisher Update 4"), std::string::npos) << log;
    ExpectNoErrorLines(log);
}

// The rest of the report's line that starts with the prefix, or "" when the log has none.
inline std::string ReportLine(const std::string& log, const std::string& prefix)
{
    const size_t at = log.find("\n" + prefix);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + 1 + prefix.size();
    return log.substr(from, log.find('\n', from) - from);
}

// The playground's report, line by line. The ball (radius 0.25) and the three crates (0.4 high)
// have come to rest on the plane (its top at y = 0), the ball having bounced, playing its
// sound each time it landed; the fountain's fifty drops a second live a second each; the cube's
// two-second clip loops on; the terrain's first hill is 0.6 high; the agent has arrived. The
// label and the button are drawn only where there is a window (batch mode draws no GUI).
inline void ExpectPlaygroundReported(const std::string& log, bool drawn)
{
    float height = 0.0f, speed = -1.0f;
    int landings = 0;
    const std::string ball = ReportLine(log, "SamplePhysics the ball rests at ");
    ASSERT_EQ(sscanf(ball.c_str(), "y=%f after %d landings, speed %f", &height, &landings, &speed), 3) << ball << "\n" << log;
    EXPECT_NEAR(height, 0.25f, 0.02f) << ball;
    EXPECT_LT(speed, 0.05f) << ball;
    EXPECT_GE(landings, 2) << "the ball bounces before it rests: " << ball;

    int sounds = 0;
    float clipSeconds = 0.0f;
    const std::string audio = ReportLine(log, "SampleAudio the ball played ");
    ASSERT_EQ(sscanf(audio.c_str(), "Bounce (%f s) %d times", &clipSeconds, &sounds), 2) << audio;
    EXPECT_NEAR(clipSeconds, 0.15f, 0.01f) << audio;
    EXPECT_EQ(sounds, landings) << "one sound per landing: " << audio;

    float crates[3] = {};
    const std::string stack = ReportLine(log, "SamplePhysics the crates stand at ");
    ASSERT_EQ(sscanf(stack.c_str(), "y=%f %f %f", &crates[0], &crates[1], &crates[2]), 3) << stack;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(crates[i], 0.2f + 0.4f * i, 0.03f) << "crate " << i + 1 << ": " << stack;

    int particles = 0;
    const std::string fountain = ReportLine(log, "SampleParticles the fountain has ");
    ASSERT_EQ(sscanf(fountain.c_str(), "%d live particles", &particles), 1) << fountain;
    EXPECT_NEAR(particles, 50, 3) << fountain;
    EXPECT_NE(fountain.find("playing True"), std::string::npos) << fountain;

    // The clip starts with the level's first frame: at the report it has played all frames but
    // that one, at 15 a second.
    float clipTime = 0.0f, clipLength = 0.0f;
    const std::string turn = ReportLine(log, "SampleAnimation the cube's clip Turn is at time ");
    ASSERT_EQ(sscanf(turn.c_str(), "%f of %f s", &clipTime, &clipLength), 2) << turn;
    EXPECT_NEAR(clipLength, 2.0f, 0.01f) << turn;
    EXPECT_NEAR(clipTime, (kSampleReportFrame - 2) / 15.0f + 0.02f, 0.07f) << turn;
    EXPECT_NE(turn.find("playing True"), std::string::npos) << turn;

    int heights = 0;
    float hill = 0.0f;
    const std::string terrain = ReportLine(log, "SampleTerrain the patch is ");
    ASSERT_EQ(sscanf(terrain.c_str(), "%d heights wide, %f high", &heights, &hill), 2) << terrain << "\n" << log;
    EXPECT_EQ(heights, 33) << terrain;
    EXPECT_NEAR(hill, 0.6f, 0.02f) << terrain;

    float x = 0.0f, z = 0.0f, remaining = -1.0f;
    const std::string agent = ReportLine(log, "SampleNavigation the agent stands at ");
    ASSERT_EQ(sscanf(agent.c_str(), "x=%f z=%f, remaining distance %f", &x, &z, &remaining), 3) << agent;
    EXPECT_NEAR(x, 0.2f, 0.1f) << agent;
    EXPECT_NEAR(z, 2.9f, 0.1f) << agent;
    EXPECT_LT(remaining, 0.1f) << agent;

    // The report runs in the frame's update, before that frame's GUI.
    const std::string gui = ReportLine(log, "SampleGUI the label reads ");
    const std::string drawnGui = "Frame " + std::to_string(kSampleReportFrame - 1) + " after " + std::to_string(kSampleReportFrame - 1)
                                 + " repaints, the button pressed 0 times";
    EXPECT_EQ(gui, drawn ? drawnGui : std::string("nothing after 0 repaints, the button pressed 0 times")) << log;
}
