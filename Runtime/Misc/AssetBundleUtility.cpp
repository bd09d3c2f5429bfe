// The three ways to an AssetBundle (download, web stream, uncompressed file), the shared
// registration of the bundle's data files and the compatibility test against this runtime.
#include "Runtime/Misc/AssetBundleUtility.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCached.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/FileStream.h"
#include "Runtime/Serialize/KorvaWebStream.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Turns a download, a decoded web stream or an uncompressed file on disk into an AssetBundle. The
// stream and file forms list the data files, check the names for a known prefix, refuse names that
// are already registered and then register the files with the persistent manager, taking them back
// if one fails. Both end in InitializeAssetBundle, which can find the bundle object only once its
// data file is registered, gives the bundle its stream or file list and unloads it again when the
// compatibility test refuses it. A download passes its stream to the stream form, unless it came
// from the cache.
typedef std::vector<KorvaStr, stl_allocator<KorvaStr, kMemTempAllocId> > RegisteredNames;
typedef std::vector<uint8_t, stl_allocator<uint8_t, kMemTempAllocId> > ByteBuffer;

// The signature, its zero byte, the stream version, two short version strings and the four
// words up to the level count: what the first read of an uncompressed file covers.
const int kUncompressedHeaderProbeSize = 43;
// Enough for the fields up to the header size with version strings of any sensible length.
const int kHeaderFieldsProbeSize = 1024;
// Loaded as an external stream: the file is read in place from its offset.
const int kExternalStreamOptions = 256;

// Only the beginning of the name counts, so \"CAB-heroes\" passes whatever follows the prefix.
bool HasBundlePrefix(const KorvaStr& name)
{
    return BeginsWith(name.c_str(), "CustomAssetBundle") || BeginsWith(name.c_str(), "CAB");
}

// The stream form accepts this prefix on the first or the second data file, the file form on the
// first only.
bool IsSceneBundleName(const KorvaStr& name)
{
    return BeginsWith(name.c_str(), "BuildPlayer-");
}

// Registrations made before a failure are taken back, so that the names can be loaded again.
void UnloadRegisteredStreams(const RegisteredNames& registered)
{
    // Both callers still hold the persistent manager's lock here. The list has only names whose
    // registration succeeded, so the one that failed is not unloaded.
    PersistentManager& persistentManager = GetPersistentManager();
    for (const KorvaStr& name : registered)
        persistentManager.UnloadStream(name);
}

// A zero-terminated string within [cursor, end); false when it does not end there.
bool ReadTerminated(const uint8_t*& cursor, const uint8_t* end, KorvaStr& text)
{
    // On success the cursor stands just past the zero byte: from the bytes of \"ab\", a zero and
    // \"c\" the text is \"ab\" and the cursor is at \"c\". On failure cursor and text are
    // unchanged.
    const uint8_t* terminator = std::find(cursor, end, (uint8_t)0);
    if (terminator == end)
        return false;
    text.assign(reinterpret_cast<const char*>(cursor), (size_t)(terminator - cursor));
    cursor = terminator + 1;
    return true;
}

// Reads four bytes, highest first: 00 00 01 2C gives 300. With fewer than four bytes left it
// returns false and moves nothing.
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, uint32_t& value)
{
    if (end - cursor < 4)
        return false;
    // The bytes are widened before the shift, as a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    value = ((uint32_t)cursor[0] << 24) | ((uint32_t)cursor[1] << 16) | ((uint32_t)cursor[2] << 8) | (uint32_t)cursor[3];
    cursor += 4;
    return true;
}

// Looks for the bundle at local IDs 1 and 2 of the first data file and gives null when neither
// holds one.
AssetBundle* FindBundleObject(const KorvaStr& firstFileName)
{
    PersistentManager& persistentManager = GetPersistentManager();
    for (int32_t localID = 1; localID <= 2; ++localID)
    {
        // The class is asked for first, so an object of another class is not loaded just to be
        // turned down.
        if (persistentManager.GetClassIDFromPathAndFileID(firstFileName, localID) != kAssetBundleClassID)
            continue;
        const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(firstFileName, localID);
        if (AssetBundle* bundle = dynamic_instanceID_cast<AssetBundle*>(instanceID))
            return bundle;
    }
    return nullptr;
}
}

AssetBundle* ExtractAssetBundle(WWW& download)
{
    // Returns null at once when the data is not there and waiting is not allowed. Past this point
    // the wait below is permitted.
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    // A cached download hands out the bundle it loaded from the cache.
    if (download.GetType() == WWW::kWWWTypeCached)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    // The URL serves as the name in error messages, and the compatibility test is always on for
    // downloads.
    return ExtractAssetBundle(download.GetKorvaWebStream(), download.GetUrl(), true);
}

// Gives null without a message for a null stream, or one with no file data in memory. The other
// refusals are logged.
AssetBundle* ExtractAssetBundle(KorvaWebStream* stream, const KorvaStr& name, bool testCompatibility)
{
    if (stream == nullptr)
        return nullptr;

    // A copy of what is needed from the file stream, so that the list can be used after the
    // streams mutex is released.
    struct Entry
    {
        KorvaStr name;
        uint8_t** blocks;
        uint64_t start;
        uint64_t end;
    };
    std::vector<Entry, stl_allocator<Entry, kMemTempAllocId> > entries;
    {
        // Held only while the entries are copied. It is released before the persistent manager is
        // locked, so this function never holds both.
        Mutex::AutoLock lock(gKorvaWebStreamsMutex);
        FileStream* fileStream = stream->GetFileStream();
        // A stream written into the download cache keeps no data in memory: its bundle is
        // loaded from the cache.
        if (fileStream == nullptr || fileStream->WritesToDiskCache())
            return nullptr;
        for (const KorvaStr& fileName : fileStream->GetFileNames())
        {
            FileStreamEntry entry;
            if (fileStream->Find(fileName, entry))
                entries.push_back({ entry.name, entry.blocks, entry.start, entry.end });
        }
    }
    if (!entries.empty())
    {
        // A stream extracted before gives the same bundle again. This has to come before the test
        // for registered names, which would refuse the stream's own files. When the stored ID no
        // longer gives a bundle, extraction goes on.
        if (AssetBundle* known = dynamic_instanceID_cast<AssetBundle*>(stream->GetAssetBundleID()))
            return known;
    }

    // The test for emptiness comes first because the others read entries[0]. The names \"x\" and
    // \"BuildPlayer-y\" pass through the second file, while \"x\" and \"CAB-y\" do not, as the
    // bundle prefix counts on the first file only.
    const bool valid = !entries.empty() &&
        (IsSceneBundleName(entries[0].name) || (entries.size() >= 2 && IsSceneBundleName(entries[1].name)) || HasBundlePrefix(entries[0].name));
    if (!valid)
    {
        ErrorString("The korva3d file is not a valid asset bundle.");
        return nullptr;
    }

    PersistentManager& persistentManager = GetPersistentManager();
    // Held from the name check to the last registration, so that no other thread can register one
    // of the names in between. It is released by hand, so an added early return has to unlock too.
    persistentManager.Lock();
    // The names are checked before the first registration, so a refusal here has nothing to take
    // back.
    for (const Entry& entry : entries)
    {
        if (persistentManager.IsStreamLoaded(entry.name))
        {
            persistentManager.Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded", name.c_str()));
            return nullptr;
        }
    }
    RegisteredNames registered;
    for (const Entry& entry : entries)
    {
        // The data files are read in place from the stream's blocks, which lie within 2 GB.
        if (entry.end > (uint64_t)INT32_MAX || !persistentManager.LoadMemoryBlockStream(entry.name, entry.blocks, (int)entry.start, (int)entry.end, name.c_str()))
        {
            // Taken back before the unlock, so that other threads do not see a half registered
            // bundle.
            UnloadRegisteredStreams(registered);
            persistentManager.Unlock();
            ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.", name.c_str()));
            return nullptr;
        }
        registered.push_back(entry.name);
    }
    persistentManager.Unlock();
    return InitializeAssetBundle(name, entries[0].name, nullptr, stream, testCompatibility);
}

// Returns null without a message when the file cannot be opened. The header is read in two steps:
// a probe to learn its size, then the whole of it for the real parse.
AssetBundle* ExtractAssetBundle(const KorvaStr& path)
{
    File file;
    if (!file.Open(path.c_str(), File::kReadPermission, File::kSilentReturnOnOpenFail))
        return nullptr;
    // The sizes and offsets stated in the file are checked against this length before they are
    // used.
    const int64_t fileLength = file.GetFileLength();

    // The fields up to the header size are read from where the parse finds them: version
    // strings of other lengths move them.
    uint8_t probe[kHeaderFieldsProbeSize];
    const int64_t probeSize = file.Read(0, probe, std::min<int64_t>(fileLength, (int64_t)sizeof(probe)));
    // At least 43 bytes must have been read, because the search for the signature's end runs over
    // exactly that many.
    if (probeSize < kUncompressedHeaderProbeSize)
    {
        file.Close();
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    const uint8_t* cursor = probe;
    const uint8_t* const probeEnd = probe + probeSize;
    // When there is no zero byte in the first 43, the signature takes all of them and fails the
    // comparison, so the cursor is later moved past a real terminator only.
    const uint8_t* terminator = std::find(cursor, static_cast<const uint8_t*>(probe + kUncompressedHeaderProbeSize), (uint8_t)0);
    const KorvaStr signature(reinterpret_cast<const char*>(cursor), (size_t)(terminator - cursor));
    if (signature != kUncompressedStreamSignature)
    {
        file.Close();
        ErrorString(Format("This asset bundle was not created with UncompressedAssetBundle flag, expected id 'KorvaRaw', got '%s'", signature.c_str()));
        return nullptr;
    }
    cursor = terminator + 1;
    uint32_t streamVersion = 0, sizeWord = 0, headerSize = 0;
    KorvaStr playerVersion, engineVersion;
    // The reads run left to right and stop at the first failure, each starting where the one
    // before ended. With the signature \"KorvaRaw\" and two version strings of five characters,
    // the stream version is at byte 9, the strings at 13 and 19, the size word at 25 and the
    // header size at 29.
    if (!ReadBigEndian(cursor, probeEnd, streamVersion) || !ReadTerminated(cursor, probeEnd, playerVersion) || !ReadTerminated(cursor, probeEnd, engineVersion) ||
        !ReadBigEndian(cursor, probeEnd, sizeWord) || !ReadBigEndian(cursor, probeEnd, headerSize))
    {
        file.Close();
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }

    // The header and the directory are read whole, each no larger than the file holds.
    if ((int64_t)headerSize > fileLength)
    {
        file.Close();
        ErrorString(Format("Error while reading asset bundle header! '%s' states a header of %u bytes in a file of %lld.", path.c_str(), headerSize, (long long)fileLength));
        return nullptr;
    }
    // The size was checked above, so this buffer is never larger than the file.
    ByteBuffer headerBytes(headerSize);
    KorvaWebStreamHeader header;
    // Read again from the start, because the header may be longer than the probe. A short read, an
    // incomplete header and an invalid one end in the same error.
    if (file.Read(0, headerBytes.data(), headerSize) != (int64_t)headerSize ||
        ParseStreamHeader(header, headerBytes.data(), headerBytes.data() + headerBytes.size()) != kStreamHeaderParsed)
    {
        file.Close();
        ErrorString("Error while reading asset bundle header!");
        return nullptr;
    }
    // The directory size is where the parse found it, whatever the version strings' lengths.
    const uint32_t directorySize = header.directorySize;
    // The sum is made in 64 bits. A header of 60 bytes and a directory size of 0xFFFFFFFF give
    // 4294967355, which is refused if the file is shorter, where 32 bits would wrap to 59.
    if ((int64_t)headerSize + directorySize > fileLength)
    {
        file.Close();
        ErrorString(Format("Failed to parsed asset bundle header: '%s' states a directory of %u bytes past the end of the file.", path.c_str(), directorySize));
        return nullptr;
    }
    ByteBuffer directory(directorySize);
    const bool directoryRead = file.Read(headerSize, directory.data(), directorySize) == (int64_t)directorySize;
    // Closed before the result is looked at, so both outcomes leave no open file. The data files
    // are later registered by path, not through this handle.
    file.Close();
    if (!directoryRead)
        return nullptr;

    // Owned by this function until InitializeAssetBundle hands it to the bundle, so each failure
    // exit from here on has to delete it.
    UncompressedFileList* files = KORVA_NEW(UncompressedFileList, kMemFile)();
    if (!ParseUncompressedFileHeader(*files, directory.data(), directory.data() + directory.size(), (int32_t)headerSize))
    {
        KORVA_DELETE(files, kMemFile);
        ErrorString("Failed to parsed asset bundle header");
        return nullptr;
    }
    // From a file only the first name counts: a scene bundle's second file is not looked at.
    if (files->empty() || !(IsSceneBundleName((*files)[0].fileName) || HasBundlePrefix((*files)[0].fileName)))
    {
        KORVA_DELETE(files, kMemFile);
        ErrorString("The korva3d file is not a valid asset bundle.");
        return nullptr;
    }

    PersistentManager& persistentManager = GetPersistentManager();
    // Locked across the check and the registration, as in the stream form, with the unlock
    // repeated on each way out.
    persistentManager.Lock();
    for (const UncompressedFileInfo& info : *files)
    {
        if (persistentManager.IsStreamLoaded(info.fileName))
        {
            persistentManager.Unlock();
            KORVA_DELETE(files, kMemFile);
            ErrorString(Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files are already loaded.", path.c_str()));
            return nullptr;
        }
    }
    RegisteredNames registered;
    for (const UncompressedFileInfo& info : *files)
    {
        // The offset is tested first, so a data file said to start before or after the file is
        // never registered. One such entry refuses the whole bundle.
        if (info.offset < 0 || (int64_t)info.offset > fileLength || !persistentManager.LoadExternalStream(info.fileName, path, kExternalStreamOptions, info.offset))
        {
            UnloadRegisteredStreams(registered);
            persistentManager.Unlock();
            KORVA_DELETE(files, kMemFile);
            ErrorString(Format("The asset bundle '%s' can't be loaded because it was not built with the right version or build target.", path.c_str()));
            return nullptr;
        }
        registered.push_back(info.fileName);
    }
    persistentManager.Unlock();
    // A copy, not a reference into the list: the bundle takes the list over, and a failed
    // compatibility test unloads the bundle and its list.
    const KorvaStr firstFileName = (*files)[0].fileName;
    return InitializeAssetBundle(path, firstFileName, files, nullptr, true);
}

// The data files must be registered already. The source is either the file list or the stream, and
// the caller passes null for the other. The bundle becomes the owner of the list and takes its own
// reference on the stream.
AssetBundle* InitializeAssetBundle(const KorvaStr& name, const KorvaStr& firstFileName, UncompressedFileList* files, KorvaWebStream* stream, bool testCompatibility)
{
    AssetBundle* bundle = FindBundleObject(firstFileName);
    if (bundle == nullptr)
    {
        // Data files without a bundle object get an empty bundle, which the test refuses.
        bundle = CreateObjectFromCode<AssetBundle>(kAwakeCreatedOrInstantiated, MemLabelId(kMemBaseObjectId));
        // The value 0 fails the last check of the compatibility test. With the test switched off,
        // the caller gets this empty bundle.
        bundle->m_RuntimeCompatibility = 0;
    }
    // Set before the compatibility test, because UnloadAssetBundle finds the data files to close
    // through the bundle's list or stream and does nothing useful without one.
    bundle->SetUncompressedFiles(files);
    if (stream != nullptr)
    {
        bundle->SetSourceStream(stream);
        // Remembered so that a second extraction of the same stream returns this bundle instead of
        // an error.
        stream->SetAssetBundleID(bundle->GetInstanceID());
    }
    if (testCompatibility)
    {
        KorvaStr error;
        if (!TestAssetBundleCompatibility(*bundle, name, error))
        {
            ErrorString(error);
            // The flag also destroys what was loaded from these data files. The bundle pointer is
            // dead after this call, so null is returned.
            UnloadAssetBundle(*bundle, true);
            return nullptr;
        }
    }
    return bundle;
}

// Checks scripts, then classes, then the runtime mark. The first group that fails decides the
// error text. Inside a group the loop runs on after a mismatch, so the log names them all.
bool TestAssetBundleCompatibility(AssetBundle& bundle, const KorvaStr& name, KorvaStr& error)
{
    error.clear();
    bool scriptsMatch = true;
    // Without a scripting manager there is nothing to compare with, and the scripts count as
    // matching.
    if (ScriptingManager* scripting = GetScriptingManagerPtr())
    {
        for (const AssetBundleScriptInfo& info : bundle.m_ScriptCompatibility)
        {
            MonoScript* script = scripting->GetRuntimeScripts().FindRuntimeScript(info.className, info.nameSpace, info.assemblyName);
            // Only a script that is found with another hash is a mismatch. One that this runtime
            // does not know passes.
            if (script != nullptr && script->GetPropertiesHash() != info.hash)
            {
                WarningString(Format("AssetBundle loading failed because the %s script serialization hash does not match. Supported: %08x, loading: %08x\n",
                    script->GetScriptFullClassName().c_str(), script->GetPropertiesHash(), info.hash));
                scriptsMatch = false;
            }
        }
    }
    if (!scriptsMatch)
    {
        error = Format("The asset bundle '%s' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.", name.c_str()).c_str();
        return false;
    }

    bool classesMatch = true;
    if (BuildSettings* settings = GetBuildSettingsPtr())
    {
        for (const std::pair<int, unsigned int>& entry : bundle.m_ClassCompatibility)
        {
            const uint32_t runtimeHash = settings->GetHashOfClass(entry.first);
            // A runtime hash of 0 leaves the class unchecked. For the stored pair 1 and 0x1234, a
            // runtime hash of 0 or 0x1234 passes and 0x1235 is refused.
            if (runtimeHash != 0 && runtimeHash != entry.second)
            {
                WarningString(Format("AssetBundle loading failed because the %s class serialization hash does not match. Supported: %08x, loading: %08x\n",
                    Object::ClassIDToString(entry.first), runtimeHash, entry.second));
                classesMatch = false;
            }
        }
    }
    if (!classesMatch)
    {
        error = Format("The asset bundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.", name.c_str()).c_str();
        return false;
    }

    // Reading leaves 0 here for a version 1 bundle and for one with refused preload ranges, and
    // InitializeAssetBundle sets it on an empty bundle. It is checked last, so a script or class
    // mismatch is reported under its own message.
    if (bundle.m_RuntimeCompatibility == 0)
    {
        error = Format("The asset bundle '%s' could not be loaded because it is not compatible with this newer version of the Korva runtime. Rebuild the AssetBundle to fix this error.", name.c_str()).c_str();
        return false;
    }
    return true;
}
