// A hashed uniform grid over the ground plane: the crowd inserts the motion box of every agent
// and obstacle once per frame, and the neighbour search reads the ids near a box. Items and ids
// are 16-bit so that the grid stays small; nothing is allocated after init.
#pragma once

#include <cstdint>

// Visit the columns, or the rows, of a query from the highest down.
enum dtProximityGridWalkFlags
{
    kDtProximityWalkColumnsDown = 1,
    kDtProximityWalkRowsDown = 2
};

class dtProximityGrid
{
public:
    static const int kMaxItems = 65535;
    static const uint16_t kEnd = 0xffff;

    dtProximityGrid();
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    bool init(int poolSize);
    void clear();
    void resetCellSize(float cellSizeX, float cellSizeZ);
    // box: min x, min z, max x, max z. A full pool leaves the box partly inserted.
    void addItem(uint16_t id, const float* box);
    int queryItems(const float* box, uint16_t* ids, int maxIds, int walkFlags) const;

    int getPoolSize() const { return m_poolSize; }
    int getItemCount() const { return m_poolHead; }
    int getBucketsSize() const { return m_bucketsSize; }
    const int* getBounds() const { return m_bounds; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t y;
    };

    int Bucket(int x, int y) const;
    void Release();

    float m_invCellSizeX;
    float m_invCellSizeZ;
    Item* m_pool;
    int m_poolHead;
    int m_poolSize;
    uint16_t* m_buckets;
    int m_bucketsSize;
    int m_bounds[4];
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);
