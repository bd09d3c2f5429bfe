// KorvaDataFileBuilder: writes a data file from a text description (see DataFileDescription.h).
//   KorvaDataFileBuilder [--version N] [--big-endian] [--little-endian] [--no-type-trees]
//                        [--long-ids] [--stream web|raw] [--stream-version N] [--bundle NAME]
//                        description.txt output
// The options override what the description says. With --stream the data file is packed as
// "mainData" into a stream file, LZMA-compressed ("web") or stored ("raw"). With --bundle it is
// an asset bundle's file: an AssetBundle object at path ID 1 lists every described object as
// an asset named "asset<path ID>", and the stream packs the file under NAME.
//   KorvaDataFileBuilder --navmesh-sets FOLDER
// writes every navigation fixture set into FOLDER, in this machine's byte order and the other.
//   KorvaDataFileBuilder --every-asset-kind MAINDATA
// writes the every-asset-kind first level (EveryAssetKindGame.h) over a sample game's mainData.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/File/File.h"
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"
#include "Tools/DataFolderBuilder/EveryAssetKindGame.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
int Usage()
{
    fprintf(stderr, "usage: KorvaDataFileBuilder [--version N] [--big-endian] [--little-endian] [--no-type-trees] [--long-ids] [--stream web|raw] [--stream-version N] [--bundle NAME] description.txt output\n       KorvaDataFileBuilder --navmesh-sets FOLDER\n       KorvaDataFileBuilder --every-asset-kind MAINDATA\n");
    return 2;
}

int WriteNavMeshSets(const std::string& folder)
{
    for (const auto& fixture : AllNavMeshFixtureSets())
    {
        std::vector<uint8_t> swapped;
        if (fixture.second.empty() || !NavMeshSetInOtherByteOrder(fixture.second, swapped))
            return 1;
        if (!WriteBytesToFile(fixture.second.data(), (int64_t)fixture.second.size(), folder + "/" + fixture.first)
            || !WriteBytesToFile(swapped.data(), (int64_t)swapped.size(), folder + "/" + fixture.first + "-swapped"))
        {
            fprintf(stderr, "Could not write the navigation sets into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}

// Components and managers are made and written through the class registry.
void StartEngineClassesForWriting()
{
    BaseObjectManager::StaticInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    InitPathNamePersistentManager();
    Korva::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Korva::GameObject::InitializeMessageHandlers();
    BuiltinResourceManager::StaticInitialize();
}

int WriteEveryAssetKindGame(const std::string& mainData)
{
    StartEngineClassesForWriting();
    return WriteEveryAssetKindMainData(mainData) ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    if (argc == 3 && strcmp(argv[1], "--navmesh-sets") == 0)
        return WriteNavMeshSets(argv[2]);
    if (argc == 3 && strcmp(argv[1], "--every-asset-kind") == 0)
        return WriteEveryAssetKindGame(argv[2]);

    int version = -1;
    int bigEndian = -1;
    bool noTypeTrees = false;
    bool longIDs = false;
    std::string stream;
    int streamVersion = 3;
    std::string bundleName;
    std::string inputPath;
    std::string outputPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--version" && i + 1 < argc)
            version = atoi(argv[++i]);
        else if (argument == "--big-endian")
            bigEndian = 1;
        else if (argument == "--little-endian")
            bigEndian = 0;
        else if (argument == "--no-type-trees")
            noTypeTrees = true;
        else if (argument == "--long-ids")
            longIDs = true;
        else if (argument == "--stream" && i + 1 < argc)
            stream = argv[++i];
        else if (argument == "--stream-version" && i + 1 < argc)
            streamVersion = atoi(argv[++i]);
        else if (argument == "--bundle" && i + 1 < argc)
            bundleName = argv[++i];
        else if (!argument.empty() && argument[0] == '-')
            return Usage();
        else if (inputPath.empty())
            inputPath = argument;
        else if (outputPath.empty())
            outputPath = argument;
        else
            return Usage();
    }
    if (inputPath.empty() || outputPath.empty() || (!stream.empty() && stream != "web" && stream != "raw"))
        return Usage();

    std::string text;
    if (!ReadStringFromFile(&text, inputPath))
    {
        fprintf(stderr, "Could not read %s\n", inputPath.c_str());
        return 1;
    }
    DataFileDescription description;
    std::string error;
    if (!ParseDataFileDescription(text, description, error))
    {
        fprintf(stderr, "%s: %s\n", inputPath.c_str(), error.c_str());
        return 1;
    }
    if (version >= 0)
        description.options.formatVersion = version;
    if (bigEndian >= 0)
        description.options.bigEndian = bigEndian == 1;
    if (noTypeTrees)
        description.options.typeTrees = false;
    if (longIDs)
        description.options.longPathIDs = true;

    const bool engineClasses = !description.engineObjects.empty() || !bundleName.empty();
    if (engineClasses)
        StartEngineClassesForWriting();
    DataFileBuilder builder(description.options);
    AddDescribedObjects(description, builder);
    if (!bundleName.empty())
    {
        // The bundle object is a real AssetBundle, written through its own transfer.
        AssetBundleWriter bundle(builder);
        for (const DescribedObject& object : description.objects)
            bundle.AddAsset("asset" + std::to_string(object.pathID), object.pathID, {});
        bundle.Finish(bundleName);
    }
    if (stream.empty())
        return builder.WriteToFile(outputPath) ? 0 : 1;

    dynamic_array<uint8_t> dataFile;
    if (!builder.Build(dataFile))
        return 1;
    StreamFileDescription streamDescription;
    streamDescription.compressed = stream == "web";
    streamDescription.streamVersion = (uint32_t)streamVersion;
    streamDescription.files.push_back({ bundleName.empty() ? "mainData" : bundleName, std::vector<uint8_t>(dataFile.begin(), dataFile.end()) });
    std::vector<uint8_t> bytes;
    if (!WriteStreamFile(streamDescription, bytes))
        return 1;
    FILE* file = fopen(outputPath.c_str(), "wb");
    if (file == nullptr)
        return 1;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written ? 0 : 1;
}
