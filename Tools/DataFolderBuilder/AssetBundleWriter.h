// AssetBundleWriter: adds the AssetBundle object that indexes the objects of a data file being
// built: assets by name (stored as given), the main asset, and each asset's preload range in
// one shared preload table. References are written as (0, path ID) of the same file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DataFileBuilder;

class AssetBundleWriter
{
public:
    explicit AssetBundleWriter(DataFileBuilder& builder) : m_Builder(builder) {}

    // The asset stored at pathID under name, loaded with the objects at the preload path IDs.
    void AddAsset(const std::string& name, int64_t pathID, const std::vector<int64_t>& preload);
    void SetMainAsset(int64_t pathID, const std::vector<int64_t>& preload);
    // Adds the bundle object, named bundleName, to the builder at bundlePathID.
    void Finish(const std::string& bundleName, int64_t bundlePathID = 1);

private:
    struct Entry
    {
        std::string name;
        int64_t pathID;
        std::vector<int64_t> preload;
    };

    // An instance ID that the builder writes as (0, pathID).
    int StandInFor(int64_t pathID);

    DataFileBuilder& m_Builder;
    std::vector<Entry> m_Assets;
    Entry m_MainAsset { std::string(), 0, {} };
    std::vector<std::pair<int64_t, int> > m_StandIns;
};
