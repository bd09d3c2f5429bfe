// Finds the object's bytes and type tree with the engine's own reader of data files, changes
// the field in a copy of the bytes and writes the copy back over them.
#include "Tools/DataFolderBuilder/DataFileFieldChange.h"

#include <fstream>
#include <vector>

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

// Looks up an object's offset, size and type tree in a data file, then reopens the file as a plain
// stream, reads the object's bytes, has SetStoredNumberField change one number in them and writes
// the same count of bytes back at the same offset, so nothing else in the file moves. Each check
// returns before the write, so a refused change leaves the file as it was.
bool ChangeStoredNumberInFile(const std::string& path, int32_t pathID, const std::string& field, double value, std::string& error)
{
    TypeTree tree;
    uint32_t start = 0;
    uint32_t size = 0;
    {
        SerializedFile file;
        if (!file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0))
        {
            error = path + " is no data file";
            return false;
        }
        if (!file.HasTypeTrees() || file.ShouldSwapEndian() || !file.IsAvailable(pathID) || file.GetTypeTree(pathID) == nullptr)
        {
            error = path + " holds no object " + std::to_string(pathID) + " with a type tree in this machine's byte order";
            return false;
        }
        // Copied, since the pointer comes from the reader, which is destroyed at the end of this
        // block, before the file is opened for writing.
        tree = *file.GetTypeTree(pathID);
        start = file.GetByteStart(pathID);
        size = file.GetByteSize(pathID);
    }
    std::fstream stream(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<uint8_t> bytes(size);
    stream.seekg((std::streamoff)start);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)size))
    {
        error = path + " ends inside object " + std::to_string(pathID);
        return false;
    }
    if (!SetStoredNumberField(tree, bytes, field, value, error))
    {
        error = path + ", object " + std::to_string(pathID) + ": " + error;
        return false;
    }
    stream.seekp((std::streamoff)start);
    stream.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)size);
    // A failed write may show only once the buffer is flushed.
    return (bool)stream.flush();
}
