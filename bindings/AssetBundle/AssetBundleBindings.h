// Registration of the asset-bundle family: the internal calls of AssetBundleCreateRequest and
// AssetBundle.
#pragma once

void ExportAssetBundleBindings();
