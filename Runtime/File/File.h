// The file layer: one small file class over stdio and the whole-file, folder and query
// functions, all over POSIX. Relative paths resolve against the engine's current directory
// (the data folder), not the process's working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

class File
{
public:
    enum Permission
    {
        kReadPermission = 0,
        kWritePermission = 1,
        kReadWritePermission = 2,
        kAppendPermission = 3
    };

    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1,
        kRetryOnOpenFail = 2
    };

    // The advisory lock operations of the file system.
    enum LockMode
    {
        kShared = 1,
        kExclusive = 2,
        kUnlock = 8
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, Permission permission, int behavior = kNormalBehavior);
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }

    // Answer the number of bytes read; 0 after a stream error (the position becomes -1).
    int64_t Read(void* buffer, int64_t size);
    int64_t Read(int64_t position, void* buffer, int64_t size);
    bool Write(const void* data, int64_t size);
    bool Write(int64_t position, const void* data, int64_t size);

    bool Lock(LockMode mode, bool block);
    int64_t GetFileLength() const;
    bool SetFileLength(int64_t length);
    // -1 after a failed read, write or seek.
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

    static void SetCurrentDirectory(const std::string& path);
    static std::string GetCurrentDirectory();
    static void CleanupClass();

private:
    bool SeekTo(int64_t position);

    int64_t m_Position;
    std::string m_Path;
    FILE* m_File;
};

bool IsAbsoluteFilePath(const std::string& path);
std::string PathToAbsolutePath(const std::string& path);

bool WriteBytesToFile(const void* data, int64_t size, const std::string& path);
bool ReadFromFile(const std::string& path, void* buffer, int64_t length);
bool ReadStringFromFile(std::string* text, const std::string& path);
int64_t GetFileLength(const std::string& path);
bool SetFileLength(const std::string& path, int64_t length);

bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
bool CreateDirectory(const std::string& path);
bool DeleteFile(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// 0 on success.
int DeleteFilesAndDirsRecursive(const std::string& path);
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
bool ShouldIgnoreFile(const char* name, size_t length);
bool IsFileOrDirectoryInUse(const std::string& path);
void SetupFileLimits();
// A path that no file had; the file is created empty so that no other process can take it.
std::string GetUniqueTempPath(const std::string& prefix);
std::string GetUniqueTempPathInProject();
