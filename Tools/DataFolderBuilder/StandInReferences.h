// Instance IDs that only stand for references to objects of other files (or of the file itself,
// before its objects exist) while a data file is built: each maps to a (file ID, path ID).
#pragma once

#include "Tools/DataFolderBuilder/DataFileBuilder.h"

class StandIns
{
public:
    explicit StandIns(DataFileBuilder& builder, int firstID = -3000000) : m_Builder(builder), m_Next(firstID) {}
    int For(int fileID, int pathID)
    {
        m_Next -= 2;
        m_Builder.MapInstanceID(m_Next, fileID, pathID);
        return m_Next;
    }

private:
    DataFileBuilder& m_Builder;
    int m_Next;
};
