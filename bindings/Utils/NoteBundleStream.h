// Test support for the download bindings: the compressed stream of a bundle "notes" whose one
// data file (named cabName) holds a text asset indexed as "note".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

inline std::string NoteBundleStream(const char* script, const char* cabName)
{
    DataFileBuilder builder;
    TextAsset* note = static_cast<TextAsset*>(Object::Produce(kTextAssetClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    note->SetName("note");
    note->SetScript(script);
    builder.AddObject(2, *note);
    DestroySingleObject(note);
    AssetBundleWriter writer(builder);
    writer.AddAsset("note", 2, {});
    writer.Finish("notes");
    dynamic_array<uint8_t> dataFile(kMemTempAlloc);
    EXPECT_TRUE(builder.Build(dataFile));
    StreamFileDescription description;
    description.files.push_back({ cabName, std::vector<uint8_t>(dataFile.begin(), dataFile.end()) });
    std::vector<uint8_t> stream;
    EXPECT_TRUE(WriteStreamFile(description, stream));
    return std::string(stream.begin(), stream.end());
}
