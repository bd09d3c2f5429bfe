// DataFileDescription: a data file described as text, for the command-line builder. Each
// described object is a list of typed fields that it transfers in order, so its bytes and its
// type tree come from the engine's own writer and type-tree generator.
//
//   # comment
//   version 9 | endian little|big | typetrees on|off | longids on|off | platform 2 | engine "4.3.3f1"
//   external "path" [32 hex digits of the GUID] [type]
//   object <path ID> <class ID> <class name>
//     <type> <field name> <value>...      types: bool SInt8 UInt8 SInt16 UInt16 int uint SInt64
//                                         UInt64 float double string, "<type>[]" for arrays,
//                                         PPtr<Class> with the values file ID and path ID
//     align
//   end
//   mesh <path ID> <shape> <detail> [compression 0-3] [readable on|off] [keepvertices on|off]
//        [keepindices on|off] [name "text"]       shapes: cube sphere grid strip cylinder
//   clip <path ID> "name"       an Animator clip (AnimationClipFixtures.h)
//   controller <path ID> "name" an AnimatorController (AnimatorControllerFixtures.h)
//   navmesh <path ID> <fixture set> [name "text"] [heightmap <file ID> <path ID>]...
//        a NavMesh asset whose blob is the named navigation fixture set (NavMeshFixtures.h)
//   terrain <path ID> [name "text"] [side N] [heights N] [levels N] [errors N] [minmax N]
//        [patchcount N] [patches N] [layers N] [objects N] [trees N]
//        TerrainData with arrays of those element counts (objects: per detail patch)
//   engine <path ID> <class name>   an engine object of that class with its defaults, written
//        through its own transfer (the caller has registered the engine's classes)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

struct DescribedField
{
    enum Kind { kBool, kSInt8, kUInt8, kSInt16, kUInt16, kInt, kUInt, kSInt64, kUInt64, kFloat, kDouble, kString, kReference, kAlign };

    Kind kind = kInt;
    bool isArray = false;
    std::string name;
    // The stored type of a reference, e.g. "PPtr<Texture2D>".
    std::string typeName;
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<std::string> strings;
};

// A reference stored as its two ids, exactly as a reference field is stored.
struct DescribedReference
{
    int32_t fileID = 0;
    int32_t pathID = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", kMetaHiddenField);
        transfer.Transfer(pathID, "m_PathID", kMetaHiddenField);
    }
};

struct DescribedObject
{
    int64_t pathID = 0;
    int classID = 0;
    std::string className;
    std::vector<DescribedField> fields;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A procedural mesh, stored through the mesh's own transfer (in the other byte order by walking
// its type tree).
struct DescribedMesh
{
    int64_t pathID = 0;
    ProceduralMeshShape shape = kProceduralCube;
    int detail = 1;
    int compression = 0;
    bool readable = true;
    bool keepVertices = false;
    bool keepIndices = false;
    std::string name;
};

// An Animator clip with curves of every kind and a built muscle clip, an AnimatorController
// over the sample controller constant, or a humanoid avatar with both hands, stored through
// the object's own transfer.
struct DescribedAsset
{
    int64_t pathID = 0;
    std::string name;
};

// A NavMesh asset over one of the navigation fixture sets, its terrains stored at (0, 0, 0).
struct DescribedNavMesh
{
    int64_t pathID = 0;
    std::string set;
    std::string name;
    std::vector<std::pair<int32_t, int32_t> > terrains;
};

// Terrain data with a heightmap and detail patches of the given shapes (sound or not).
struct DescribedTerrain
{
    int64_t pathID = 0;
    std::string name;
    int side = 33;
    int heights = 33 * 33;
    int levels = 1;
    int errors = 5;
    int minMax = 10;
    int patchCount = 0;
    int patches = 0;
    int layers = 1;
    int objects = 256;
    int trees = 0;
};

struct DataFileDescription
{
    DataFileOptions options;
    std::vector<FileIdentifier> externals;
    std::vector<DescribedObject> objects;
    std::vector<DescribedMesh> meshes;
    std::vector<DescribedAsset> clips;
    std::vector<DescribedAsset> controllers;
    std::vector<DescribedAsset> avatars;
    std::vector<DescribedNavMesh> navMeshes;
    std::vector<DescribedTerrain> terrains;
    // Engine objects by class name, with their defaults.
    std::vector<DescribedAsset> engineObjects;
};

// False, with the line number in the error, for text that is not a description.
bool ParseDataFileDescription(const std::string& text, DataFileDescription& description, std::string& error);
// Adds the described externals and objects to the builder.
void AddDescribedObjects(DataFileDescription& description, DataFileBuilder& builder);

template<class T, class TransferFunction>
void TransferDescribedValues(DescribedField& field, const std::vector<T>& values, TransferFunction& transfer)
{
    if (field.isArray)
    {
        std::vector<T> array(values.begin(), values.end());
        transfer.Transfer(array, field.name.c_str());
    }
    else
    {
        T value = values.empty() ? T() : values.front();
        transfer.Transfer(value, field.name.c_str());
    }
}

template<class T, class Source, class TransferFunction>
void TransferDescribedNumbers(DescribedField& field, const std::vector<Source>& source, TransferFunction& transfer)
{
    std::vector<T> values;
    for (const Source& value : source)
        values.push_back((T)value);
    TransferDescribedValues(field, values, transfer);
}

template<class TransferFunction>
void DescribedObject::Transfer(TransferFunction& transfer)
{
    for (DescribedField& field : fields)
    {
        switch (field.kind)
        {
        case DescribedField::kBool:
        {
            // A bool array is stored as bytes of 0 and 1.
            if (field.isArray)
                TransferDescribedNumbers<uint8_t>(field, field.integers, transfer);
            else
            {
                bool value = !field.integers.empty() && field.integers.front() != 0;
                transfer.Transfer(value, field.name.c_str());
            }
            break;
        }
        case DescribedField::kSInt8: TransferDescribedNumbers<signed char>(field, field.integers, transfer); break;
        case DescribedField::kUInt8: TransferDescribedNumbers<unsigned char>(field, field.integers, transfer); break;
        case DescribedField::kSInt16: TransferDescribedNumbers<short>(field, field.integers, transfer); break;
        case DescribedField::kUInt16: TransferDescribedNumbers<unsigned short>(field, field.integers, transfer); break;
        case DescribedField::kInt: TransferDescribedNumbers<int>(field, field.integers, transfer); break;
        case DescribedField::kUInt: TransferDescribedNumbers<unsigned int>(field, field.integers, transfer); break;
        case DescribedField::kSInt64: TransferDescribedNumbers<long long>(field, field.integers, transfer); break;
        case DescribedField::kUInt64: TransferDescribedNumbers<unsigned long long>(field, field.integers, transfer); break;
        case DescribedField::kFloat: TransferDescribedNumbers<float>(field, field.reals, transfer); break;
        case DescribedField::kDouble: TransferDescribedNumbers<double>(field, field.reals, transfer); break;
        case DescribedField::kString:
        {
            std::vector<KorvaStr> values;
            for (const std::string& text : field.strings)
                values.push_back(KorvaStr(text.c_str(), text.size()));
            TransferDescribedValues(field, values, transfer);
            break;
        }
        case DescribedField::kReference:
        {
            DescribedReference reference;
            if (field.integers.size() >= 2)
            {
                reference.fileID = (int32_t)field.integers[0];
                reference.pathID = (int32_t)field.integers[1];
            }
            transfer.TransferWithTypeString(reference, field.name.c_str(), field.typeName.c_str());
            break;
        }
        case DescribedField::kAlign:
            transfer.Align();
            break;
        }
    }
}
