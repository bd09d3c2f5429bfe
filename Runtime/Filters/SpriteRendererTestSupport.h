// Test support for the sprite renderer: a built-in resources file holding only the default sprite
// shader and material, written by the data-folder builder's own writer.
#pragma once

#include "Tests/Framework/BuiltinResourcesFile.h"
#include "Tools/DataFolderBuilder/BuiltinSpriteResources.h"

class DefaultSpriteResourcesFile
{
public:
    void Load()
    {
        m_File.Load("SpriteResources_", [](DataFileBuilder& builder) { return AddDefaultSpriteResources(builder); });
    }
    void Unload() { m_File.Unload(); }

private:
    BuiltinResourcesFile m_File;
};
