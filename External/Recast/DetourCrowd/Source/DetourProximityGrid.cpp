/*
 * Files each box under every cell it touches and finds ids again by cell. A bucket holds the pool
 * index of its newest item, and the items chain on through next until kEnd; cells that hash alike
 * share a chain, so queries compare the stored cell as well. After init, each round starts with
 * clear or resetCellSize, then adds boxes, then queries. m_bounds follows the cells added and
 * limits how far a query walks.
 */
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"

#include <cmath>
#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// The cell of a coordinate. Items keep 16-bit cells, so coordinates past them share the edge
// cell, and a coordinate that is not a number (an agent of infinite size) lies in cell 0.
int CellOf(float coordinate, float invCellSize)
{
    const float cell = floorf(coordinate * invCellSize);
    if (cell != cell)
        return 0;
    // Clamped while still a float, because converting a value outside the int range is undefined.
    // At cell size 2, coordinate 100000 gives 50000 and is stored as cell 32767.
    return (int)dtClamp(cell, -32768.0f, 32767.0f);
}
}

dtProximityGrid* dtAllocProximityGrid()
{
    return NewNavigationObject<dtProximityGrid>();
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    DeleteNavigationObject(grid);
}

dtProximityGrid::dtProximityGrid()
    : m_invCellSizeX(1.0f), m_invCellSizeZ(1.0f), m_pool(nullptr), m_poolHead(0), m_poolSize(0), m_buckets(nullptr), m_bucketsSize(0)
{
    // The minimum starts above the maximum and both lie outside the 16-bit cells, so the first box
    // replaces them and a query on an empty grid finds no range to walk.
    m_bounds[0] = m_bounds[1] = 65535;
    m_bounds[2] = m_bounds[3] = -65535;
}

dtProximityGrid::~dtProximityGrid()
{
    Release();
}

void dtProximityGrid::Release()
{
    dtFree(m_buckets);
    dtFree(m_pool);
    m_buckets = nullptr;
    m_pool = nullptr;
    m_poolSize = m_bucketsSize = m_poolHead = 0;
}

int dtProximityGrid::Bucket(int x, int y) const
{
    // Unsigned arithmetic lets negative cells wrap in a defined way. The mask needs a power-of-two
    // bucket count: with 8 buckets, cell (1, 0) lands in bucket 5.
    const uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u);
    return (int)(h & (uint32_t)(m_bucketsSize - 1));
}

bool dtProximityGrid::init(int poolSize)
{
    Release();
    // The cap keeps the highest index at 65534, so no item can be mistaken for kEnd.
    const int capacity = dtMin(poolSize, kMaxItems);
    if (capacity <= 0)
        return false;
    // Rounds up to the power of two that Bucket relies on: a pool of 8000 gets 8192 buckets.
    int buckets = 1;
    while (buckets < capacity)
        buckets <<= 1;

    m_pool = (Item*)dtAlloc(sizeof(Item) * (size_t)capacity);
    m_buckets = (uint16_t*)dtAlloc(sizeof(uint16_t) * (size_t)buckets);
    if (m_pool == nullptr || m_buckets == nullptr)
    {
        Release();
        return false;
    }
    m_poolSize = capacity;
    m_bucketsSize = buckets;
    m_invCellSizeX = m_invCellSizeZ = 1.0f;
    clear();
    return true;
}

void dtProximityGrid::clear()
{
    // Bytes of 0xff make every 16-bit entry kEnd. The pool needs no wiping, since its items are
    // reached only through the buckets.
    if (m_buckets != nullptr)
        memset(m_buckets, 0xff, sizeof(uint16_t) * (size_t)m_bucketsSize);
    m_poolHead = 0;
    m_bounds[0] = m_bounds[1] = 65535;
    m_bounds[2] = m_bounds[3] = -65535;
}

void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeZ)
{
    // Stored cells were computed with the old size and would be wrong under the new one.
    clear();
    m_invCellSizeX = 1.0f / cellSizeX;
    m_invCellSizeZ = 1.0f / cellSizeZ;
}

void dtProximityGrid::addItem(uint16_t id, const float* box)
{
    if (m_buckets == nullptr)
        return;
    const int minX = CellOf(box[0], m_invCellSizeX);
    const int minY = CellOf(box[1], m_invCellSizeZ);
    const int maxX = CellOf(box[2], m_invCellSizeX);
    const int maxY = CellOf(box[3], m_invCellSizeZ);
    m_bounds[0] = dtMin(m_bounds[0], minX);
    m_bounds[1] = dtMin(m_bounds[1], minY);
    m_bounds[2] = dtMax(m_bounds[2], maxX);
    m_bounds[3] = dtMax(m_bounds[3], maxY);

    for (int y = minY; y <= maxY; ++y)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            // The bounds have already grown by now, so they may cover cells that got no item; a
            // query merely finds nothing there.
            if (m_poolHead >= m_poolSize)
                return;
            const int h = Bucket(x, y);
            const uint16_t index = (uint16_t)m_poolHead++;
            Item& item = m_pool[index];
            item.id = id;
            item.x = (int16_t)x;
            item.y = (int16_t)y;
            // The new item goes to the front, so within a cell the ids added last are returned
            // first.
            item.next = m_buckets[h];
            m_buckets[h] = index;
        }
    }
}

int dtProximityGrid::queryItems(const float* box, uint16_t* ids, int maxIds, int walkFlags) const
{
    if (m_buckets == nullptr || maxIds <= 0)
        return 0;
    // Cutting the range to the occupied cells keeps a huge box from walking empty ones.
    const int minX = dtMax(CellOf(box[0], m_invCellSizeX), m_bounds[0]);
    const int minY = dtMax(CellOf(box[1], m_invCellSizeZ), m_bounds[1]);
    const int maxX = dtMin(CellOf(box[2], m_invCellSizeX), m_bounds[2]);
    const int maxY = dtMin(CellOf(box[3], m_invCellSizeZ), m_bounds[3]);
    if (minX > maxX || minY > maxY)
        return 0;

    int count = 0;
    // One cell holds an id at most once, so a single-cell query needs no duplicate check.
    const bool single = minX == maxX && minY == maxY;
    const bool rowsDown = (walkFlags & kDtProximityWalkRowsDown) != 0;
    const bool columnsDown = (walkFlags & kDtProximityWalkColumnsDown) != 0;
    for (int row = 0; row <= maxY - minY; ++row)
    {
        const int y = rowsDown ? maxY - row : minY + row;
        for (int column = 0; column <= maxX - minX; ++column)
        {
            const int x = columnsDown ? maxX - column : minX + column;
            for (uint16_t i = m_buckets[Bucket(x, y)]; i != kEnd; i = m_pool[i].next)
            {
                const Item& item = m_pool[i];
                if (item.x != x || item.y != y)
                    continue;
                bool seen = false;
                // A box lying over four cells was stored four times, and a query covering them
                // meets its id each time.
                for (int k = 0; !single && k < count && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                ids[count++] = item.id;
                // Whatever lies later in the walk is dropped, so the walk flags decide which ids
                // survive a short buffer.
                if (count >= maxIds)
                    return count;
            }
        }
    }
    return count;
}
