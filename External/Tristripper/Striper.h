// Striper: turns an indexed triangle list into strips grown greedily from the least connected
// triangles, keeping every triangle's winding, and joins them into one strip with degenerate
// triangles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Korva { class Adjacencies; struct StripLinks; }
struct StripTracks;

// The indices stay the caller's and are read again by Compute: they must outlive it.
struct STRIPERCREATE
{
    uint32_t nbFaces = 0;
    const uint32_t* dFaces = nullptr;
    // Used instead of dFaces when not null.
    const uint16_t* wFaces = nullptr;
};

struct STRIPERRESULT
{
    uint32_t nbStrips = 0;
    uint32_t* stripLengths = nullptr;
    // Owned by the striper: valid until it is initialised again or destroyed.
    uint32_t* stripRuns = nullptr;
};

// Scratch arrays of ComputeBestStrip, kept from one start triangle to the next.
struct BestStripCache
{
    uint32_t* strips[3] = {};
    uint32_t* faces[3] = {};
    uint8_t* tags = nullptr;
    uint32_t capacity = 0;

    ~BestStripCache();
    void Resize(uint32_t triangleCount);
};

class Striper
{
public:
    Striper() = default;
    ~Striper();
    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    bool Init(const STRIPERCREATE& create);
    bool Compute(STRIPERRESULT& result);
    void FreeUsedRam();

private:
    uint32_t ComputeBestStrip(uint32_t face, BestStripCache& cache);
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, uint8_t* tags, bool direction);
    // TrackStrip for meshes whose triangles all have three different references, with oldest
    // and middle given as their corners in face: each link's edge number in the neighbour then
    // tells its corners without searching them.
    uint32_t TrackStripByCorners(uint32_t face, uint32_t oldestCorner, uint32_t middleCorner, uint32_t* strip, uint32_t* faces, uint8_t* tags, bool direction);
    // Joins the strip onto the end of the single strip with degenerate triangles.
    void AppendStrip(const uint32_t* run, uint32_t length);
    // Room for a strip of length indices and its joint at the end of the single strip; gives
    // where the joint goes.
    uint32_t* ReserveJoined(uint32_t length);
    // Writes at at, the end of the single strip, the joint to a strip that starts with
    // firstIndex (twice, when repeatedFirst: the strip is then written from its second index
    // on), and moves at past it.
    void JoinAt(uint32_t*& at, uint32_t firstIndex, bool repeatedFirst) const;
    // Compute over the walk links, for meshes they suit.
    template<typename Index>
    void ComputeOverLinks(const Index* indices);
    template<typename Index, class Links>
    uint32_t ComputeBestStripOverLinks(const Index* indices, const Links& links, uint32_t face, StripTracks& tracks, uint8_t* tags);

    // Init builds one of the two: the walk links where they suit the mesh, else the adjacency.
    Korva::Adjacencies* m_Adj = nullptr;
    Korva::StripLinks* m_Links = nullptr;
    const uint32_t* m_Indices32 = nullptr;
    const uint16_t* m_Indices16 = nullptr;
    // Every triangle has three different references, so Compute walks by corners.
    bool m_CornersDistinct = false;
    uint32_t m_NbStrips = 0;
    uint32_t m_TotalLength = 0;
    // The joined strip, m_TotalLength indices of m_Capacity; made by Init, where the adjacency
    // build uses it for its edges first.
    uint32_t* m_SingleStrip = nullptr;
    size_t m_Capacity = 0;
};
