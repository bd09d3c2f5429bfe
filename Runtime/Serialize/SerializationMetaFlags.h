// Flags of the transfer functions: instruction flags hold for one whole transfer run, meta flags
// belong to one field and are kept in its type-tree node. Also the build target of a write.
#pragma once

#include <cstdint>

enum TransferMetaFlags : int32_t
{
    kNoTransferFlags = 0,
    // Implementation details (a string's character array, a reference's two ids, an asset name).
    kMetaHiddenField = 0x1,
    // The editor shows the field but does not let it be changed.
    kMetaNotEditable = 0x10,
    // An integer field that the editor shows, and animation drives, as a boolean.
    kMetaTreatIntegerValueAsBoolean = 0x100,
    // The reference is part of the referring object; dependency collection follows only these.
    kMetaStrongReference = 0x40,
    kMetaUnindexedField = 0x1000,
    // After this field the stream position is rounded up to a multiple of 4.
    kMetaAlignAfter = 0x4000,
    // Some field inside this one is aligned after, so the field has no fixed byte image.
    kMetaChildAligned = 0x8000,
    // Small math value types; recorded in type trees only.
    kMetaCompactValue = 0x200000,
    // Animation curves never drive this field (its sub-fields are still considered).
    kMetaDontAnimate = 0x800000
};

inline TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b) { return (TransferMetaFlags)((int32_t)a | (int32_t)b); }
inline TransferMetaFlags operator&(TransferMetaFlags a, TransferMetaFlags b) { return (TransferMetaFlags)((int32_t)a & (int32_t)b); }
inline TransferMetaFlags operator~(TransferMetaFlags a) { return (TransferMetaFlags)~(int32_t)a; }
inline TransferMetaFlags& operator|=(TransferMetaFlags& a, TransferMetaFlags b) { return a = a | b; }
inline TransferMetaFlags& operator&=(TransferMetaFlags& a, TransferMetaFlags b) { return a = a & b; }

enum TransferInstructionFlags : int32_t
{
    kNoTransferInstructionFlags = 0,
    // References are stored as (file ID, path ID) and converted to and from instance IDs.
    kTransferFileReferences = 0x1,
    kTransferSkipUnindexed = 0x20,
    kTransferSwapEndian = 0x200,
    kTransferSkipComponentLinks = 0x4000,
    kTransferBlobify = 0x4000000
};

inline TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b) { return (TransferInstructionFlags)((int32_t)a | (int32_t)b); }
inline TransferInstructionFlags operator&(TransferInstructionFlags a, TransferInstructionFlags b) { return (TransferInstructionFlags)((int32_t)a & (int32_t)b); }

// The platform a write is made for; -2 is the running player itself.
enum BuildTargetPlatform : int32_t
{
    kBuildNoTargetPlatform = -2,
    kBuildAnyPlayerData = -1
};

struct BuildTargetSelection
{
    int32_t platform = kBuildNoTargetPlatform;
    int32_t subTarget = 0;

    BuildTargetSelection() = default;
    BuildTargetSelection(int32_t targetPlatform, int32_t targetSubTarget) : platform(targetPlatform), subTarget(targetSubTarget) {}
    static BuildTargetSelection NoTarget() { return BuildTargetSelection(); }
};

// What a build uses of the written data; the player's writer accepts it and keeps nothing.
struct BuildUsageTag
{
};
