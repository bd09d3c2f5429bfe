// Tests of path name joining, splitting, extensions and the URL encoding of file names.
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// Pins the edge rules of the path functions with tables of inputs and expected results. PathCase
// serves the functions that map one string to another; tests with two inputs or a bool result
// declare their own Case. Each loop streams the input into the failure message, which shows the
// row that broke. Changing an expected value here means changing names or paths that other code
// may already depend on.
struct PathCase
{
    const char* input;
    const char* expected;
};
}

TEST(PathNameUtility, AppendPathNameJoinsWithOneSeparator)
{
    // Covers each mix of slashes at the joint as well as an empty side. The "a//" rows show that
    // existing runs of slashes are not collapsed.
    struct Case { const char* a; const char* b; const char* expected; } cases[] = {
        { "a/", "/b", "a/b" }, { "a", "b", "a/b" }, { "a//", "b", "a//b" }, { "", "b", "b" },
        { "a", "", "a" }, { "a", "/b", "a/b" }, { "a/", "b", "a/b" }, { "a//", "//b", "a///b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(AppendPathNameExtension("a/b", "png"), "a/b.png");
    EXPECT_EQ(AppendPathNameExtension("a/b", ""), "a/b");
}

TEST(PathNameUtility, ComponentsAreCutAtTheRightSlash)
{
    // "abc" and "/abc" share the result "", so a caller cannot tell a missing folder from the
    // root.
    const PathCase deleteLast[] = { { "a/b/c", "a/b" }, { "abc", "" }, { "/abc", "" }, { "a/", "a" } };
    for (const PathCase& c : deleteLast)
        EXPECT_EQ(DeleteLastPathNameComponent(c.input), c.expected) << c.input;
    const PathCase last[] = { { "a/b/c", "c" }, { "abc", "abc" }, { "a/", "" } };
    for (const PathCase& c : last)
    {
        // The single argument selects the string overload, and adding a length selects the pointer
        // scan. Both have to agree, down to the empty result for "a/".
        EXPECT_EQ(GetLastPathNameComponent(c.input), c.expected) << c.input;
        EXPECT_STREQ(GetLastPathNameComponent(c.input, strlen(c.input)), c.expected) << c.input;
    }
    const PathCase deleteFirst[] = { { "a/b/c", "b/c" }, { "abc", "" }, { "/abc", "abc" } };
    for (const PathCase& c : deleteFirst)
        EXPECT_EQ(DeleteFirstPathNameComponent(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, ExtensionsStopAtTheLastComponent)
{
    // "name." and "noext" both give an empty extension, so the result does not tell whether there
    // was a dot.
    const PathCase extension[] = { { "file.tar.gz", "gz" }, { "a.b/c", "" }, { "name.", "" }, { "noext", "" }, { "dir/x.png", "png" } };
    for (const PathCase& c : extension)
        EXPECT_EQ(GetPathNameExtension(c.input), c.expected) << c.input;
    // Only the last extension goes, so "a.tar.gz" keeps ".tar"; the dot in the folder of "a.b/c"
    // is not a cut point.
    const PathCase deleteExtension[] = { { "a.b/c", "a.b/c" }, { "dir/x.png", "dir/x" }, { "noext", "noext" }, { "a.tar.gz", "a.tar" } };
    for (const PathCase& c : deleteExtension)
        EXPECT_EQ(DeletePathNameExtension(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, StandardizeDropsOnlyASingleLeadingSlash)
{
    // "/" and "//abc" are the rows that must come back unchanged.
    const PathCase cases[] = { { "/abc", "abc" }, { "/", "/" }, { "//abc", "//abc" }, { "abc", "abc" } };
    for (const PathCase& c : cases)
        EXPECT_EQ(StandardizePathName(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, StartsWithPathNeedsAComponentBoundary)
{
    // "Assets/" has no slash after it in the path, yet matches because it ends in one itself. "As"
    // is shorter than its prefix and fails before any character is compared.
    struct Case { const char* path; const char* prefix; bool expected; } cases[] = {
        { "Assets/Foo/bar", "assets/foo", true }, { "Assets/Foo/bar", "Assets/Fo", false },
        { "Assets/Foo/bar", "", true }, { "Assets", "ASSETS", true }, { "Assets/Foo", "Assets/", true },
        { "As", "Assets", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithPath(c.path, c.prefix), c.expected) << c.path << " / " << c.prefix;
}

TEST(PathNameUtility, HiddenComponentsMakeAPathInvisible)
{
    // A dot hides a path only at the start of a component, so "a/b.c" stays visible.
    struct Case { const char* path; bool expected; } cases[] = {
        { "", false }, { ".git", false }, { "a/.svn/b", false }, { "a/b", true }, { "a/b.c", true }, { "/a", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathNameVisible(c.path), c.expected) << c.path;
}

TEST(PathNameUtility, SeparatedComponentsLeaveOutEmptyPieces)
{
    // Leading, repeated and trailing slashes each produce an empty piece, and none may reach the
    // result.
    const char text[] = "//a/bc///d/";
    EXPECT_EQ(FindSeparatedPathComponents(text, strlen(text), '/'), (std::vector<std::string>{ "a", "bc", "d" }));
    std::string windows = "a\\b\\c";
    ConvertSeparatorsToKorva(windows);
    EXPECT_EQ(windows, "a/b/c");
}

TEST(PathNameUtility, EncodePathTurnsUrlsIntoFileNames)
{
    // In the first row ":" becomes "_3a", the double slash one "-", each "." becomes "_2e", and
    // "?" ends the name. In the fourth, "%41" is decoded to "A" and then lowered.
    const PathCase cases[] = {
        { "http://Host.com/File.TXT?x=1", "http_3a-host_2ecom-file_2etxt" },
        { "a//b///c", "a-b-c" },
        { "a\xE9", "a_e9" },
        { "%41%2f%7E", "a-_7e" },
        { "x%4", "x_254" },
        { "x%", "x_25" },
        { "A b", "a b" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(EncodePath(c.input), c.expected) << c.input;
}

TEST(PathNameUtility, DecodePathStaysInsideTheText)
{
    // "end_" and "end_4" are too short for a full escape, so they guard against reading past the
    // end.
    const PathCase cases[] = {
        { "a_2eb", "a.b" }, { "x_zz", "x " }, { "end_", "end_" }, { "end_4", "end_4" }, { "a-b", "a-b" },
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(DecodePath(c.input), c.expected) << c.input;
    // The round trip does not restore the URL: both the "//" and the single slash come back as
    // "-".
    EXPECT_EQ(DecodePath(EncodePath("http://x.y/a b.png")), "http:-x.y-a b.png");
}

TEST(PathNameUtility, LegalNameRulesOldAndNew)
{
    // The last row is a two-byte letter and an "x". The old rule keeps its first byte and
    // overwrites the two characters after it; the new rule replaces both bytes and keeps the "x".
    struct Case { const char* input; const char* broken; const char* correct; } cases[] = {
        { "A.B", "A._", "A_B" }, { "Acme!", "Acme!", "Acme_" }, { "My Game", "My Game", "My Game" },
        { "a..b", "a.__", "a__b" }, { "\xC3\xA9x", "\xC3__", "__x" },
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each row, since the old rule edits its argument in place.
        std::string broken = c.input;
        ConvertToLegalPathNameBroken(broken);
        EXPECT_EQ(broken, c.broken) << c.input;
        EXPECT_EQ(ConvertToLegalPathNameCorrectly(c.input), c.correct) << c.input;
    }
}
