// Test support for fonts: a built-in resources file holding only the built-in font's rows
// ("Arial.ttf" and "Font.shader"), written by the data-folder builder's own writer.
#pragma once

#include "Tests/Framework/BuiltinResourcesFile.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"

class BuiltinFontResourcesFile
{
public:
    void Load()
    {
        m_File.Load("FontResources_", [](DataFileBuilder& builder) { return AddBuiltinFontResources(builder, SourceTreePath("Runtime/Misc/BuiltinShaders")); });
    }
    void Unload() { m_File.Unload(); }

private:
    BuiltinResourcesFile m_File;
};
