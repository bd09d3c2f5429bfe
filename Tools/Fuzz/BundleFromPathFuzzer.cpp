// libFuzzer target of asset bundles loaded from a path: every input is written to a file and
// opened as an uncompressed bundle, as a script's AssetBundle.CreateFromFile opens it (header,
// directory, the data files registered at their offsets in the file, the bundle object found
// or made, the compatibility test); a bundle that loads has all its assets read and is then
// unloaded with them, so every input starts from an empty persistent manager.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/StreamFileFormat.h"
#include "Tools/Fuzz/FuzzedDataFile.h"

namespace
{
std::string gFolder;
std::string gBundlePath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzedDataFile::Initialize(&RegisterSerializeTestClasses);
    char folder[] = "/tmp/korva-bundle-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    gFolder = folder;
    atexit([] { DeleteFileOrDirectory(gFolder); });
    gBundlePath = gFolder + "/fuzzed.korva3d";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, (int64_t)size, gBundlePath))
        abort();
    AssetBundle* bundle = ExtractAssetBundle(KorvaStr(gBundlePath.c_str()));
    if (bundle != nullptr)
    {
        AssetBundleObjects objects;
        LoadAllFromAssetBundle(*bundle, AssetBundleClassFilter(kObjectClassID), objects);
        UnloadAssetBundle(*bundle, true);
    }
    // Nothing of the file stays registered, loaded or not: the next input's data files may
    // take the same names.
    KorvaWebStreamHeader header;
    UncompressedFileList files;
    if (ParseStreamHeader(header, data, data + size) == kStreamHeaderParsed &&
        ParseUncompressedFileHeader(files, data + header.headerSize, data + size, (int32_t)header.headerSize))
    {
        for (const UncompressedFileInfo& file : files)
        {
            if (GetPersistentManager().IsStreamLoaded(file.fileName))
                abort();
        }
    }
    return 0;
}
