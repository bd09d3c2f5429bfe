// Parsing the text description of a data file into options, externals and described objects.
#include "Tools/DataFolderBuilder/DataFileDescription.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tools/DataFolderBuilder/AnimationClipFixtures.h"
#include "Tools/DataFolderBuilder/AnimatorControllerFixtures.h"
#include "Tools/DataFolderBuilder/AvatarFixtures.h"
#include "Tools/DataFolderBuilder/NavMeshFixtures.h"
#include "Tools/DataFolderBuilder/StoredNavMesh.h"
#include "Tools/DataFolderBuilder/StoredTerrainData.h"

namespace
{
// Splits a line into words; a word in double quotes may hold spaces and the escapes \" \\ \n.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    // The caller reuses one vector for all lines, so the words of the previous line are dropped
    // first. A blank or comment-only line leaves it empty and still succeeds.
    words.clear();
    size_t at = 0;
    while (at < line.size())
    {
        // A carriage return counts as a blank, so text with CRLF line ends gives the same words as
        // text with plain newlines.
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        // A # opens a comment only where a word could begin: a#b stays one word, and "#1" in
        // quotes is an ordinary word.
        if (at >= line.size() || line[at] == '#')
            break;
        std::string word;
        // Quotes count only at the start of a word. The closing quote ends the word even with no
        // blank after it, so "a"b gives the two words a and b, while "" gives one empty word.
        if (line[at] == '"')
        {
            ++at;
            bool closed = false;
            while (at < line.size())
            {
                const char c = line[at++];
                if (c == '"')
                {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < line.size())
                {
                    const char escaped = line[at++];
                    word += escaped == 'n' ? '\n' : escaped;
                }
                else
                    word += c;
            }
            if (!closed)
            {
                error = "unterminated quoted text";
                return false;
            }
        }
        else
        {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r')
                word += line[at++];
        }
        words.push_back(word);
    }
    return true;
}

// Succeeds only if the whole text is one number that fits in 64 bits. Base 0 lets the prefix
// choose the base: 0x10 is 16, 010 is 8 and 10 is ten.
bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    // The strto functions set errno on overflow but never clear it, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    // Text without a leading minus goes through the unsigned conversion so that the upper half of
    // the UInt64 range fits: 18446744073709551615 is held as -1 here, and the cast to unsigned
    // long long in DescribedObject::Transfer restores it.
    if (text[0] == '-')
        value = strtoll(text.c_str(), &end, 0);
    else
        value = (int64_t)strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == 0;
}

// The same whole-text rule as ParseInteger: 1.5x is refused because end stops at the x, and 1e999
// because the overflow sets errno.
bool ParseReal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = strtod(text.c_str(), &end);
    return errno == 0 && end != nullptr && *end == 0;
}

// Leaves value untouched when the word is none of the four, so a default already stored there
// survives a failed call.
bool ParseSwitch(const std::string& text, bool& value)
{
    if (text == "on" || text == "yes")
        value = true;
    else if (text == "off" || text == "no")
        value = false;
    else
        return false;
    return true;
}

struct KindName
{
    const char* name;
    DescribedField::Kind kind;
};

// Holds element types only. ParseField strips a trailing [] before it searches here, and deals
// with align and PPtr< types before it gets this far. The match is case-sensitive.
const KindName kKindNames[] = {
    { "bool", DescribedField::kBool }, { "SInt8", DescribedField::kSInt8 }, { "UInt8", DescribedField::kUInt8 },
    { "SInt16", DescribedField::kSInt16 }, { "UInt16", DescribedField::kUInt16 }, { "int", DescribedField::kInt },
    { "uint", DescribedField::kUInt }, { "SInt64", DescribedField::kSInt64 }, { "UInt64", DescribedField::kUInt64 },
    { "float", DescribedField::kFloat }, { "double", DescribedField::kDouble }, { "string", DescribedField::kString },
};

// Values are appended to the field, so it must arrive empty; ParseLine passes a new one for each
// line. On success only the vector that belongs to the kind is filled: integers, reals or strings.
// DescribedObject::Transfer picks its source by the same kind, so the two must change together.
bool ParseField(const std::vector<std::string>& words, DescribedField& field, std::string& error)
{
    // An align line has no name or value, so it must be handled before the check for two words.
    if (words[0] == "align")
    {
        field.kind = DescribedField::kAlign;
        return true;
    }
    if (words.size() < 2)
    {
        error = "a field needs a type and a name";
        return false;
    }
    // A copy, because the [] suffix is cut off below while the error message still quotes the type
    // as it was written.
    std::string type = words[0];
    field.name = words[1];
    // The full text, such as PPtr<Texture2D>, is kept as the type name that the reference is
    // transferred under. The two numbers go into integers in the order file ID, path ID, and
    // Transfer reads them back by those positions.
    if (type.compare(0, 5, "PPtr<") == 0)
    {
        field.kind = DescribedField::kReference;
        field.typeName = type;
        if (words.size() != 4)
        {
            error = "a reference needs a file ID and a path ID";
            return false;
        }
        for (size_t i = 2; i < 4; ++i)
        {
            int64_t value;
            if (!ParseInteger(words[i], value))
            {
                error = "not a number: " + words[i];
                return false;
            }
            field.integers.push_back(value);
        }
        return true;
    }
    // The size test keeps a bare [] from counting as an array with an empty element type. For
    // int[] the type becomes int and isArray is set.
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
    {
        field.isArray = true;
        type.resize(type.size() - 2);
    }
    bool known = false;
    for (const KindName& kind : kKindNames)
    {
        if (type == kind.name)
        {
            field.kind = kind.kind;
            known = true;
        }
    }
    if (!known)
    {
        error = "unknown field type " + words[0];
        return false;
    }
    // Only a single value has a fixed word count. An array takes whatever follows its name, so
    // "int[] m_Items" with nothing after it describes an empty array.
    if (!field.isArray && words.size() != 3)
    {
        error = "a field needs exactly one value";
        return false;
    }
    // Ranges are not checked against the kind here. The narrowing cast happens in
    // TransferDescribedNumbers, so a UInt8 given as 300 is stored as 44 (300 - 256). A bool is
    // also read as a number, so it takes 0 or 1 and not on or off.
    for (size_t i = 2; i < words.size(); ++i)
    {
        if (field.kind == DescribedField::kString)
            field.strings.push_back(words[i]);
        else if (field.kind == DescribedField::kFloat || field.kind == DescribedField::kDouble)
        {
            double value;
            if (!ParseReal(words[i], value))
            {
                error = "not a number: " + words[i];
                return false;
            }
            field.reals.push_back(value);
        }
        else
        {
            int64_t value;
            if (!ParseInteger(words[i], value))
            {
                error = "not a number: " + words[i];
                return false;
            }
            field.integers.push_back(value);
        }
    }
    return true;
}

bool ParseMesh(const std::vector<std::string>& words, DescribedMesh& mesh, std::string& error)
{
    int64_t number = 0;
    // The word count is tested first because the later operands index up to words[3];
    // short-circuiting keeps them from running on a shorter line.
    if (words.size() < 4 || !ParseInteger(words[1], mesh.pathID) || !ParseProceduralMeshShape(words[2], mesh.shape) || !ParseInteger(words[3], number))
    {
        error = "mesh needs a path ID, a shape (cube, sphere, grid, strip, cylinder) and a detail";
        return false;
    }
    // Must be taken before the loop, which reuses number for the compression value.
    mesh.detail = (int)number;
    // Settings are name and value pairs in any order; a repeated one overwrites the earlier, and
    // one left out keeps the default from DescribedMesh.
    for (size_t i = 4; i < words.size(); i += 2)
    {
        if (i + 1 >= words.size())
        {
            error = "mesh setting without a value: " + words[i];
            return false;
        }
        const std::string& setting = words[i];
        const std::string& value = words[i + 1];
        bool valid = true;
        if (setting == "compression")
        {
            // An out-of-range level is still assigned on the next line, but valid is then false
            // and the whole line is refused.
            valid = ParseInteger(value, number) && number >= 0 && number <= CompressedMesh::kMaxCompressionLevel;
            mesh.compression = (int)number;
        }
        else if (setting == "readable")
            valid = ParseSwitch(value, mesh.readable);
        else if (setting == "keepvertices")
            valid = ParseSwitch(value, mesh.keepVertices);
        else if (setting == "keepindices")
            valid = ParseSwitch(value, mesh.keepIndices);
        else if (setting == "name")
            mesh.name = value;
        else
            valid = false;
        if (!valid)
        {
            error = "bad mesh setting: " + setting + " " + value;
            return false;
        }
    }
    return true;
}

bool ParseNavMesh(const std::vector<std::string>& words, DescribedNavMesh& navMesh, std::string& error)
{
    // The set name is checked while parsing so that a misspelt one is reported with its line
    // number. AddDescribedObjects later looks up the same name and has no error path for a name it
    // does not find.
    bool known = false;
    if (words.size() >= 3)
    {
        for (const auto& named : AllNavMeshFixtureSets())
            known = known || named.first == words[2];
    }
    if (words.size() < 3 || !ParseInteger(words[1], navMesh.pathID) || !known)
    {
        error = "navmesh needs a path ID and the name of a navigation fixture set";
        return false;
    }
    navMesh.set = words[2];
    // The step is left out because settings differ in length. In "navmesh 5 basic heightmap 0 7
    // name A" the index goes from 3 to 6 after the heightmap and to 8 after the name, which ends
    // the loop.
    for (size_t i = 3; i < words.size();)
    {
        int64_t fileID = 0, pathID = 0;
        if (words[i] == "name" && i + 1 < words.size())
        {
            navMesh.name = words[i + 1];
            i += 2;
        }
        else if (words[i] == "heightmap" && i + 2 < words.size() && ParseInteger(words[i + 1], fileID) && ParseInteger(words[i + 2], pathID))
        {
            // Each heightmap setting adds one more terrain reference, whereas a second name
            // replaces the first.
            navMesh.terrains.push_back({ (int32_t)fileID, (int32_t)pathID });
            i += 3;
        }
        else
        {
            error = "bad navmesh setting: " + words[i];
            return false;
        }
    }
    return true;
}

bool ParseTerrain(const std::vector<std::string>& words, DescribedTerrain& terrain, std::string& error)
{
    if (words.size() < 2 || !ParseInteger(words[1], terrain.pathID))
    {
        error = "terrain needs a path ID";
        return false;
    }
    // Ties each count keyword to the member it sets, so one loop parses them all. A new count
    // needs an entry here and a default in DescribedTerrain.
    const std::pair<const char*, int*> counts[] = {{"side", &terrain.side}, {"heights", &terrain.heights}, {"levels", &terrain.levels},
        {"errors", &terrain.errors}, {"minmax", &terrain.minMax}, {"patchcount", &terrain.patchCount}, {"patches", &terrain.patches},
        {"layers", &terrain.layers}, {"objects", &terrain.objects}, {"trees", &terrain.trees}};
    for (size_t i = 2; i < words.size(); i += 2)
    {
        if (i + 1 >= words.size())
        {
            error = "bad terrain setting: " + words[i];
            return false;
        }
        // The name is text, so it is taken before the table, whose values must all be integers.
        if (words[i] == "name")
        {
            terrain.name = words[i + 1];
            continue;
        }
        // Stays false for an unknown keyword and also for a known one whose value is not a number
        // or is out of range; both give the same message.
        bool known = false;
        for (const auto& count : counts)
        {
            int64_t value = 0;
            // -1 is let through on purpose of the range: AddDescribedObjects turns negative array
            // lengths into 0 but passes side, levels and patchcount on as they are. The upper
            // limit is 16777216.
            if (words[i] == count.first && ParseInteger(words[i + 1], value) && value >= -1 && value <= (1 << 24))
            {
                *count.second = (int)value;
                known = true;
            }
        }
        if (!known)
        {
            error = "bad terrain setting: " + words[i];
            return false;
        }
    }
    return true;
}

// Handles one line that has at least one word. The open pointer carries state between calls: null
// means top level, otherwise it is the object that takes the next fields.
bool ParseLine(const std::vector<std::string>& words, DataFileDescription& description, DescribedObject*& open, std::string& error)
{
    const std::string& keyword = words[0];
    // Comes before every keyword test, so inside an object a word such as mesh is read as a field
    // type and not as a new entry.
    if (open != nullptr)
    {
        if (keyword == "end")
        {
            open = nullptr;
            return true;
        }
        DescribedField field;
        if (!ParseField(words, field, error))
            return false;
        open->fields.push_back(field);
        return true;
    }

    int64_t number = 0;
    if (keyword == "object")
    {
        int64_t classID;
        if (words.size() != 4 || !ParseInteger(words[1], number) || !ParseInteger(words[2], classID))
        {
            error = "object needs a path ID, a class ID and a class name";
            return false;
        }
        description.objects.push_back(DescribedObject());
        // A pointer into the vector, which would dangle if the vector grew. That cannot happen
        // while it is in use: until "end" clears it, lines go to the branch above and no object is
        // added.
        open = &description.objects.back();
        open->pathID = number;
        open->classID = (int)classID;
        open->className = words[3];
        return true;
    }
    if (keyword == "mesh")
    {
        // The entry is added first and filled in place, so a line that fails leaves a partial
        // entry behind. The contents of the description are meaningful only when parsing as a
        // whole returns true.
        description.meshes.push_back(DescribedMesh());
        return ParseMesh(words, description.meshes.back(), error);
    }
    if (keyword == "clip" || keyword == "controller" || keyword == "avatar" || keyword == "engine")
    {
        // The four keywords share one line format and differ only in the list they fill. A new
        // keyword in the condition above needs its own arm here, or its entries land in avatars.
        std::vector<DescribedAsset>& assets = keyword == "clip" ? description.clips : keyword == "controller" ? description.controllers
            : keyword == "engine" ? description.engineObjects : description.avatars;
        assets.push_back(DescribedAsset());
        if (words.size() != 3 || !ParseInteger(words[1], assets.back().pathID))
        {
            error = keyword + " needs a path ID and a name";
            return false;
        }
        assets.back().name = words[2];
        return true;
    }
    if (keyword == "navmesh")
    {
        description.navMeshes.push_back(DescribedNavMesh());
        return ParseNavMesh(words, description.navMeshes.back(), error);
    }
    if (keyword == "terrain")
    {
        description.terrains.push_back(DescribedTerrain());
        return ParseTerrain(words, description.terrains.back(), error);
    }
    if (keyword == "external")
    {
        // The GUID and the type are told apart by position alone, so a type can be given only
        // after a GUID.
        if (words.size() < 2 || words.size() > 4)
        {
            error = "external needs a path, and optionally a GUID and a type";
            return false;
        }
        FileIdentifier external;
        external.pathName = words[1].c_str();
        // Stands unless a fourth word replaces it below.
        external.type = FileIdentifier::kSerializedAssetType;
        if (words.size() >= 3)
        {
            if (words[2].size() != kGUIDStringLength)
            {
                error = "a GUID has 32 hexadecimal digits";
                return false;
            }
            external.guid = StringToGUID(words[2]);
        }
        if (words.size() == 4)
        {
            if (!ParseInteger(words[3], number))
            {
                error = "not a number: " + words[3];
                return false;
            }
            external.type = (int32_t)number;
        }
        description.externals.push_back(external);
        return true;
    }
    // What is left are file options, each a keyword with exactly one value.
    if (words.size() != 2)
    {
        error = "unknown line";
        return false;
    }
    DataFileOptions& options = description.options;
    // Each test joins the keyword with the check of its value, so a known keyword with a bad
    // value, such as "endian middle", falls through to the last branch and is reported as an
    // unknown line. ParseSwitch writes directly into the option, which is why those branches have
    // an empty body.
    if (keyword == "version" && ParseInteger(words[1], number))
        options.formatVersion = (int)number;
    else if (keyword == "platform" && ParseInteger(words[1], number))
        options.targetPlatform = (int32_t)number;
    else if (keyword == "endian" && (words[1] == "big" || words[1] == "little"))
        options.bigEndian = words[1] == "big";
    else if (keyword == "typetrees" && ParseSwitch(words[1], options.typeTrees))
        ;
    else if (keyword == "longids" && ParseSwitch(words[1], options.longPathIDs))
        ;
    else if (keyword == "engine")
        options.engineVersion = words[1];
    else
    {
        error = "unknown line";
        return false;
    }
    return true;
}
}

// Adds to whatever the description already holds and stops at the first bad line. Empty text is a
// valid description with default options.
bool ParseDataFileDescription(const std::string& text, DataFileDescription& description, std::string& error)
{
    DescribedObject* open = nullptr;
    std::vector<std::string> words;
    size_t lineStart = 0;
    int lineNumber = 0;
    // With <=, text that ends in a newline yields one last empty line, which is harmless. For
    // "a\nb", of size 3, lines start at 0 and 2; the next start is 4, which ends the loop.
    while (lineStart <= text.size())
    {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        ++lineNumber;
        std::string lineError;
        // Lines without words are skipped here because ParseLine reads words[0] unconditionally.
        // They are still counted, so the reported number matches the text, starting from 1.
        if (!Tokenize(text.substr(lineStart, lineEnd - lineStart), words, lineError) || (!words.empty() && !ParseLine(words, description, open, lineError)))
        {
            error = "line " + std::to_string(lineNumber) + ": " + lineError;
            return false;
        }
        lineStart = lineEnd + 1;
    }
    // An object still open here means that its "end" is missing, and that any lines meant to
    // follow it were read as its fields.
    if (open != nullptr)
    {
        error = "the last object has no end";
        return false;
    }
    return true;
}

// Entries reach the builder grouped by kind, not in the order of the text. The options in the
// description are not applied here; byte order is taken from the builder's own options. The
// description is not const because DescribedObject::Transfer is not.
void AddDescribedObjects(DataFileDescription& description, DataFileBuilder& builder)
{
    for (const FileIdentifier& external : description.externals)
        builder.AddExternal(external.pathName.c_str(), external.guid, external.type);
    for (DescribedObject& object : description.objects)
        builder.AddValue(object.pathID, object.classID, object.className.c_str(), object);
    for (const DescribedMesh& described : description.meshes)
    {
        Mesh mesh(kMemBaseObject, kCreateOnMainThread);
        mesh.SetName(described.name.c_str());
        BuildProceduralMesh(mesh, described.shape, described.detail);
        mesh.SetMeshCompression((uint8_t)described.compression);
        mesh.SetIsReadable(described.readable);
        mesh.SetKeepVertices(described.keepVertices);
        mesh.SetKeepIndices(described.keepIndices);
        // The mesh's own writer keeps to the machine's byte order.
        std::vector<uint8_t> bytes;
        // Filled by the writer together with the bytes and handed over with them, since a raw
        // object has no transfer for the builder to run.
        TypeTree tree;
        const bool written = builder.GetOptions().bigEndian ? WriteMeshRecordSwapped(mesh, bytes, tree) : WriteMeshRecord(mesh, bytes, tree);
        // A mesh whose writer returns false is left out, and the remaining ones are still added.
        if (written)
            builder.AddRawObject(described.pathID, kMeshClassID, kMeshClassID, &tree, bytes.data(), bytes.size());
    }
    for (const DescribedTerrain& described : description.terrains)
    {
        StoredTerrainData terrain;
        terrain.m_Name = described.name.c_str();
        StoredHeightmap& heightmap = terrain.m_Heightmap;
        // Only the side sets the dimensions. The array lengths below are independent of it, so a
        // description can ask for arrays that do not match; the defaults pair side 33 with 33 * 33
        // = 1089 heights.
        heightmap.m_Width = heightmap.m_Height = described.side;
        heightmap.m_Levels = described.levels;
        heightmap.m_Heights.assign((size_t)std::max(described.heights, 0), 100);
        heightmap.m_PrecomputedError.assign((size_t)std::max(described.errors, 0), 0.0f);
        heightmap.m_MinMaxPatchHeights.assign((size_t)std::max(described.minMax, 0), 0.0f);
        // One patch serves as the pattern for all: with layers 2, objects 256 and patches 4, the
        // database gets four equal patches of 2 layer indices and 256 counts of 1.
        DetailPatch patch;
        patch.layerIndices.assign((size_t)std::max(described.layers, 0), 0);
        patch.numberOfObjects.assign((size_t)std::max(described.objects, 0), 1);
        terrain.m_DetailDatabase.SetPatches(std::vector<DetailPatch>((size_t)std::max(described.patches, 0), patch));
        // The layout takes patchcount, while the number of patches actually stored comes from
        // patches; the two are separate settings.
        terrain.m_DetailDatabase.SetPatchLayout(described.patchCount, 16);
        // Uses the same count as the layer indices in each patch, so there is one prototype for
        // each index.
        terrain.m_DetailDatabase.SetStoredDetailPrototypes(std::vector<DetailPrototype>((size_t)std::max(described.layers, 0)));
        terrain.trees.GetInstances().assign((size_t)std::max(described.trees, 0), TreeInstance());
        builder.AddValue(described.pathID, kTerrainDataClassID, "TerrainData", terrain);
    }
    for (const DescribedAsset& described : description.clips)
    {
        AnimationClip clip(kMemBaseObject, kCreateOnMainThread);
        // Made outside the class registry: the class ID it is stored under is set here.
        Object::CalculateCachedClassID(&clip);
        clip.SetName(described.name.c_str());
        FillSampleAnimatorClip(clip);
        builder.AddObject(described.pathID, clip);
    }
    for (const DescribedAsset& described : description.controllers)
    {
        // Declared before the controller so that it is destroyed after it: the controller is
        // filled with the help of this memory, and locals are destroyed in reverse order.
        kinetra::memory::ChainedAllocator constantMemory(1 << 16);
        AnimatorController controller(kMemBaseObject, kCreateOnMainThread);
        Object::CalculateCachedClassID(&controller);
        controller.SetName(described.name.c_str());
        FillSampleAnimatorController(controller, constantMemory);
        builder.AddObject(described.pathID, controller);
    }
    for (const DescribedAsset& described : description.engineObjects)
    {
        const int classID = Object::StringToClassID(described.name.c_str());
        // The parser accepts any word as a class name, so this is where an unknown one shows up.
        // The test for a positive ID keeps Produce from being called for a name without a class.
        Object* object = classID > 0 ? Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread) : nullptr;
        if (object == nullptr)
        {
            ErrorString(("No engine class is named " + described.name).c_str());
            // One bad name is logged and skipped without stopping the others; the function returns
            // nothing, so the log is the only sign of it.
            continue;
        }
        // Gives the new object its default values before they are written.
        object->Reset();
        builder.AddObject(described.pathID, *object);
        // Unlike the clips, controllers and avatars, which are locals, this object came from
        // Produce and has to be destroyed explicitly once it has been added.
        DestroySingleObject(object);
    }
    for (const DescribedAsset& described : description.avatars)
    {
        Avatar avatar(kMemBaseObject, kCreateOnMainThread);
        Object::CalculateCachedClassID(&avatar);
        avatar.SetName(described.name.c_str());
        FillSampleHumanoidAvatar(avatar);
        builder.AddObject(described.pathID, avatar);
    }
    // Leaves before the fixture sets are built, which is work only a navmesh needs.
    if (description.navMeshes.empty())
        return;
    // Fetched once and shared by all the navmeshes in the loop.
    const std::vector<std::pair<std::string, std::vector<uint8_t> > > sets = AllNavMeshFixtureSets();
    for (const DescribedNavMesh& described : description.navMeshes)
    {
        std::vector<StoredNavMeshHeightmap> heightmaps;
        // The pair holds the file ID first and the path ID second, the order in which ParseNavMesh
        // stored them.
        for (const std::pair<int32_t, int32_t>& terrain : described.terrains)
            heightmaps.push_back({ Vector3f(0.0f, 0.0f, 0.0f), terrain.first, terrain.second });
        for (const auto& named : sets)
        {
            if (named.first == described.set)
                AddStoredNavMesh(builder, described.pathID, described.name, named.second, heightmaps);
        }
    }
}
