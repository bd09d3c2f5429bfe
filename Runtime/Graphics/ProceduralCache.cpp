// ProceduralMaterial's output cache: before a generation the outputs found in the material's
// cache folder are served from their files; after it the generated ones are written. Cache
// files are untrusted: one that cannot be read whole, or whose size does not match its shape,
// is deleted and its output generated again.
#include "Runtime/Graphics/ProceduralCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "External/ProceduralTextureKit/ProceduralTextureKit.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace ProceduralCacheFile
{
// The format comes from the caller, not from the record's pixelFormat. As an example, a 4 x 4
// result at 4 bytes a pixel with mipmapCount 0 has three levels: 64 + 16 + 4 = 84 bytes.
int64_t GetDataSize(const SubstanceTexture_& result, TextureFormat format)
{
    const int width = result.level0Width, height = result.level0Height;
    const int levels = result.mipmapCount == 0 ? CalculateMipMapCount3D(width, height, 1) : result.mipmapCount;
    // The offset of the level after the last one is the size of all levels before it, so the
    // total.
    return CalculateMipMapOffset(width, height, format, levels);
}

// Numbers are stored low byte first by shifting, so the file does not depend on the machine's byte
// order. A width of 1024 (0x0400) gives header[8] = 0 and header[9] = 4. Byte 15 stays zero.
// ReadHeader must mirror any change to these positions.
void WriteHeader(const SubstanceTexture_& result, uint32_t dataSize, uint8_t header[kHeaderSize])
{
    // The first 8 bytes held the record's buffer address; an address means nothing on disk.
    memset(header, 0, kHeaderSize);
    header[8] = (uint8_t)result.level0Width;
    header[9] = (uint8_t)(result.level0Width >> 8);
    header[10] = (uint8_t)result.level0Height;
    header[11] = (uint8_t)(result.level0Height >> 8);
    header[12] = result.pixelFormat;
    header[13] = result.channelsOrder;
    header[14] = result.mipmapCount;
    for (int i = 0; i < 4; ++i)
        header[16 + i] = (uint8_t)(dataSize >> (8 * i));
}

void ReadHeader(const uint8_t header[kHeaderSize], SubstanceTexture_& result, uint32_t& dataSize)
{
    // Clears the fields the header does not carry, above all the buffer, so that FreeResultBuffer
    // on a record without pixels does nothing.
    result = SubstanceTexture_();
    result.level0Width = (uint16_t)(header[8] | (header[9] << 8));
    result.level0Height = (uint16_t)(header[10] | (header[11] << 8));
    result.pixelFormat = header[12];
    result.channelsOrder = header[13];
    result.mipmapCount = header[14];
    dataSize = 0;
    // Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would run into the sign bit.
    for (int i = 0; i < 4; ++i)
        dataSize |= (uint32_t)header[16 + i] << (8 * i);
}
}

namespace
{
// Null means caching is switched off, and each caller has to check for it.
Cache* GetCurrentProceduralCache()
{
    CachingManager& manager = GetCachingManager();
    return manager.GetEnabled() ? &manager.GetCurrentCache() : nullptr;
}

// Deletions stay inside the current cache's folder.
void DeleteInsideCache(const std::string& path)
{
    Cache* cache = GetCurrentProceduralCache();
    if (cache == nullptr || path.empty())
        return;
    const std::string root = cache->GetFolder(KorvaStr(), false);
    // The path must go on past the root and a slash, so the root itself is never deleted. The
    // slash test keeps a root of /c/a from matching /c/ab/x, and parent steps are refused. The
    // size test comes first for a reason too: it leaves at least 3 characters for the size() - 3
    // below.
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/'
        || path.find("/../") != std::string::npos || path.compare(path.size() - 3, 3, "/..") == 0)
        return;
    DeleteFileOrDirectory(path);
}

void RemoveName(CacheFileNames& names, const std::string& name)
{
    // Takes out every entry equal to the name; a name that is not listed changes nothing.
    names.erase(std::remove(names.begin(), names.end(), KorvaStr(name.c_str())), names.end());
}

// The folder's bytes count in the cache's used space from its first written index on; the
// index thread records folders it finds on disk, so it is waited for first.
void RecordFolder(Cache& cache, const std::string& folder)
{
    // A folder already among the entries is left as it is, so its bytes are not added twice.
    // Callers come here after the index file is written, so the measured size includes that file.
    cache.WaitForIndex();
    const KorvaStr path(folder.c_str());
    const Cache::CachedFiles entries = cache.GetEntries();
    for (const CachedFile& entry : entries)
        if (entry.path == path)
            return;
    cache.AddToCache(path, GetFolderSizeRecursive(folder));
}

void FreeResultBuffer(SubstanceTexture_& result)
{
    // Buffers here come from SubstanceSystem::OnMalloc and must go back through OnFree. Setting
    // the pointer to null makes a second call harmless.
    if (result.buffer != nullptr)
        SubstanceSystem::OnFree(result.buffer);
    result.buffer = nullptr;
}
}

std::string ProceduralMaterial::GetCacheFolder() const
{
    // An empty string stands for no cache; PreProcess and PostProcess both test for it before they
    // build a path.
    Cache* cache = GetCurrentProceduralCache();
    if (cache == nullptr)
        return std::string();
    // Two hexadecimal digits per hash byte: decimal digits without a separator let different
    // hashes share one folder.
    return cache->GetFolder(KorvaStr(Hash128ToString(m_Hash).c_str()), true);
}

std::string ProceduralMaterial::GetCacheFilename(const ProceduralTexture& texture)
{
    // A 32-bit number has at most 10 digits, so with ".cache" and the terminator 17 characters are
    // enough. UID 10 gives "10.cache".
    char name[32];
    snprintf(name, sizeof(name), "%u.cache", texture.GetSubstanceBaseUID());
    return name;
}

bool ProceduralMaterial::ReadCachedTexture(std::string& path, SubstanceResults& results, const std::string& folder, ProceduralTexture& texture)
{
    // Set before anything can fail, because on false the caller deletes the file at this path.
    path = folder + "/" + GetCacheFilename(texture);
    File file;
    // A missing file is an ordinary miss, so it is not logged.
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    const int64_t length = file.GetFileLength();
    uint8_t header[ProceduralCacheFile::kHeaderSize];
    SubstanceTexture_ record = SubstanceTexture_();
    uint32_t dataSize = 0;
    bool read = file.Read(header, sizeof(header)) == (int64_t)sizeof(header);
    if (read)
    {
        ProceduralCacheFile::ReadHeader(header, record, dataSize);
        // The stored size decides an allocation: only the size the shape needs, and only what the
        // file still holds.
        const int64_t expected = ProceduralCacheFile::GetDataSize(record, texture.GetSubstanceFormat());
        read = expected > 0 && (int64_t)dataSize == expected && (int64_t)dataSize <= length - (int64_t)sizeof(header);
    }
    if (read)
    {
        // Taken from the system's allocator because a result's buffer is later released with
        // OnFree.
        record.buffer = SubstanceSystem::OnMalloc(dataSize, 16);
        read = record.buffer != nullptr && file.Read(record.buffer, dataSize) == (int64_t)dataSize;
    }
    // Closed before either return, so the caller never deletes a file that is still open here.
    file.Close();
    if (!read)
    {
        FreeResultBuffer(record);
        return false;
    }
    // From here the buffer belongs to results. A new key gives an empty entry; if the same texture
    // was read before, its earlier buffer is freed first and not lost.
    SubstanceTexture_& entry = results[&texture];
    FreeResultBuffer(entry);
    entry = record;
    return true;
}

bool ProceduralMaterial::WriteCachedTexture(std::string& path, const std::string& folder, ProceduralTexture& texture, const SubstanceTexture_& result)
{
    path = folder + "/" + GetCacheFilename(texture);
    const int state = texture.GetUploadState();
    // A baked or generated texture whose file exists counts as written: the pixels are not stored
    // again, and true keeps its name in the index.
    if ((state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated) && IsFileCreated(path))
        return true;
    const int64_t dataSize = ProceduralCacheFile::GetDataSize(result, texture.GetSubstanceFormat());
    Cache* cache = GetCurrentProceduralCache();
    // Room is asked for before the file is opened, header included: 84 bytes of pixels need 104.
    if (result.buffer == nullptr || dataSize <= 0 || cache == nullptr || !cache->FreeSpace(dataSize + (int64_t)ProceduralCacheFile::kHeaderSize))
        return false;
    File file;
    if (!file.Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail))
        return false;
    uint8_t header[ProceduralCacheFile::kHeaderSize];
    ProceduralCacheFile::WriteHeader(result, (uint32_t)dataSize, header);
    const bool written = file.Write(header, sizeof(header)) && file.Write(result.buffer, dataSize);
    // Close comes first in the expression so that it runs after a failed write too; a failed close
    // also makes the result false.
    return file.Close() && written;
}

// Returns true when no pinged output failed to load. The UIDs put in served are the ones
// PostProcess skips; on false the behaviour stays kLoadingCache, so PostProcess still writes what
// was missing.
bool ProceduralMaterial::PreProcess(std::set<uint32_t>& served)
{
    if (m_LoadingBehavior != kLoadingCache)
        return false;
    const std::string folder = GetCacheFolder();
    Cache* cache = GetCurrentProceduralCache();
    CacheFileNames names;
    time_t time = 0;
    if (folder.empty() || cache == nullptr || !CachingManager::ReadInfoFile(folder, &time, &names) || names.empty())
        return false;
    bool complete = true;
    SubstanceResults results;
    for (ProceduralTexture* texture : m_PingedTextures)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCachedTexture(path, results, folder, *texture))
            served.insert(texture->GetSubstanceBaseUID());
        else
        {
            // Both the file and its index name go, so that the index does not list a file that is
            // gone. PostProcess adds the name again once the new output is written.
            DeleteInsideCache(path);
            RemoveName(names, GetCacheFilename(*texture));
            complete = false;
        }
    }
    GetSubstanceSystem().ForceSubstanceResults(results);
    // The last listed file has just been dropped, so the folder has nothing left to serve.
    if (names.empty())
    {
        DeleteInsideCache(folder);
        return false;
    }
    // One time stamp for both the folder's index and the cache's own entry, so the two agree on
    // the last use.
    const time_t now = CachingManager::GenerateTimeStamp();
    if (CachingManager::WriteInfoFile(folder, names, now) > 0)
        RecordFolder(*cache, folder);
    cache->UpdateTimestamp(KorvaStr(folder.c_str()), now);
    // With everything served there is nothing to write, and this makes PostProcess return at its
    // first check.
    if (complete)
        m_LoadingBehavior = kLoadingGenerate;
    return complete;
}

void ProceduralMaterial::PostProcess(const SubstanceResults& results, const std::set<uint32_t>& served)
{
    if (m_LoadingBehavior != kLoadingCache)
        return;
    // At most one write per load.
    m_LoadingBehavior = kLoadingGenerate;
    const std::string folder = GetCacheFolder();
    Cache* cache = GetCurrentProceduralCache();
    if (folder.empty() || cache == nullptr)
        return;
    CacheFileNames names;
    // Starts from the names already listed: served outputs are skipped in the loop below and would
    // otherwise fall out of the rewritten index.
    CachingManager::ReadInfoFile(folder, nullptr, &names);
    for (const auto& result : results)
    {
        ProceduralTexture* texture = result.first;
        if (texture == nullptr || served.count(texture->GetSubstanceBaseUID()) != 0)
            continue;
        std::string path;
        const std::string name = GetCacheFilename(*texture);
        if (WriteCachedTexture(path, folder, *texture, result.second))
        {
            // A rewritten file may be listed already; the check keeps its name from appearing
            // twice.
            if (std::find(names.begin(), names.end(), KorvaStr(name.c_str())) == names.end())
                names.push_back(KorvaStr(name.c_str()));
        }
        else
        {
            // A failed write can leave part of a file behind, so the file and its name are both
            // removed.
            DeleteInsideCache(path);
            RemoveName(names, name);
        }
    }
    if (names.empty())
        DeleteInsideCache(folder);
    else if (CachingManager::WriteInfoFile(folder, names, CachingManager::GenerateTimeStamp()) > 0)
        RecordFolder(*cache, folder);
}
