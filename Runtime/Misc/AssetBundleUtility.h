// Turning a source into a loaded AssetBundle: a finished download, a complete web stream, or an
// uncompressed stream file on disk. Each checks that the source is a bundle, registers its data
// files with the persistent manager, finds or makes the bundle object and tests that it was
// built for this runtime. Main thread only.
#pragma once

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Serialize/StreamFileFormat.h"

class AssetBundle;
class KorvaWebStream;
class WWW;

AssetBundle* ExtractAssetBundle(WWW& download);
AssetBundle* ExtractAssetBundle(KorvaWebStream* stream, const KorvaStr& name, bool testCompatibility);
AssetBundle* ExtractAssetBundle(const KorvaStr& path);

// Takes over the list when one is given; the stream gets one more reference.
AssetBundle* InitializeAssetBundle(const KorvaStr& name, const KorvaStr& firstFileName, UncompressedFileList* files, KorvaWebStream* stream, bool testCompatibility);
// Logs a warning per incompatible script or class; the reason is left in error.
bool TestAssetBundleCompatibility(AssetBundle& bundle, const KorvaStr& name, KorvaStr& error);
