// The bundle object is made in memory, filled and handed to the builder like any object.
#include "Tools/DataFolderBuilder/AssetBundleWriter.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Stand-in instance IDs lie far below those the registry hands out while a file is built.
const int kFirstBundleStandInID = -1600000000;
}

void AssetBundleWriter::AddAsset(const std::string& name, int64_t pathID, const std::vector<int64_t>& preload)
{
    m_Assets.push_back(Entry { name, pathID, preload });
}

// A second call replaces the main asset. Without a call the entry keeps path ID 0 and an empty
// preload list.
void AssetBundleWriter::SetMainAsset(int64_t pathID, const std::vector<int64_t>& preload)
{
    m_MainAsset = Entry { std::string(), pathID, preload };
}

int AssetBundleWriter::StandInFor(int64_t pathID)
{
    // Path ID 0 stays instance ID 0 and is never mapped; an unset main asset takes this way.
    if (pathID == 0)
        return 0;
    for (const auto& standIn : m_StandIns)
        if (standIn.first == pathID)
            return standIn.second;
    const int instanceID = kFirstBundleStandInID - 2 * (int)m_StandIns.size();
    m_StandIns.push_back({ pathID, instanceID });
    m_Builder.MapInstanceID(instanceID, 0, (int32_t)pathID);
    return instanceID;
}

void AssetBundleWriter::Finish(const std::string& bundleName, int64_t bundlePathID)
{
    AssetBundle* bundle = static_cast<AssetBundle*>(Object::Produce(kAssetBundleClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    bundle->SetName(bundleName.c_str());
    auto infoFor = [&](const Entry& entry)
    {
        AssetBundle::AssetInfo info;
        // The start is read before this entry's preload is appended. With preloads of 3 and 2
        // objects, the assets start at 0 and 3 and the main asset at 5.
        info.preloadIndex = (int)bundle->m_PreloadTable.size();
        info.preloadSize = (int)entry.preload.size();
        info.asset = PPtr<Object>(StandInFor(entry.pathID));
        for (int64_t pathID : entry.preload)
            bundle->m_PreloadTable.push_back(PPtr<Object>(StandInFor(pathID)));
        return info;
    };
    for (const Entry& entry : m_Assets)
        bundle->m_Container.insert(std::make_pair(KorvaStr(entry.name.c_str()), infoFor(entry)));
    bundle->m_MainAsset = infoFor(m_MainAsset);
    m_Builder.AddObject(bundlePathID, *bundle);
    DestroySingleObject(bundle);
}
