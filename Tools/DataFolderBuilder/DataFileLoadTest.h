// Test support for stored forms read back as a game reads them: an object written by the
// data-file builder into a file of each byte order and loaded through the persistent manager.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

// Writes the object as file ID 1 of a data file of each byte order (in the test's temporary
// folder, named after fileStem) and hands check the byte order's name and a function that loads
// the object from that file through the persistent manager (null when none was loaded). What it
// loaded, its stream and the file go after each check.
template<class T, class Check>
void CheckLoadedFromDataFiles(Object& written, const char* fileStem, Check check)
{
    for (bool bigEndian : { false, true })
    {
        const std::string what = bigEndian ? "big-endian" : "little-endian";
        DataFileOptions options;
        options.bigEndian = bigEndian;
        DataFileBuilder builder(options);
        builder.AddObject(1, written);
        const std::string pathText = testing::TempDir() + fileStem + "_" + std::to_string(getpid()) + "_" + std::to_string(bigEndian) + ".assets";
        ASSERT_TRUE(builder.WriteToFile(pathText)) << what;
        const KorvaStr path(pathText.c_str());
        T* read = nullptr;
        check([&] { return read = dynamic_instanceID_cast<T*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1)); }, what);
        if (read != nullptr)
            UnloadObject(read);
        GetPersistentManager().UnloadStream(path);
        std::remove(pathText.c_str());
    }
}
