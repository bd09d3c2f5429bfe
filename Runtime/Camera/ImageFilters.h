// One image filter in a camera's chain: the component it belongs to, the callback the camera
// calls with its source and destination textures, and when in the chain it runs.
#pragma once

class Object;
class RenderTexture;

typedef void ImageFilterFunc(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterFunc* renderFunc;
    // The filter turns HDR input into LDR output.
    bool transformsToLDR;
    // The filter runs after the opaque geometry, before the transparent.
    bool afterOpaque;

    // A filter is identified by its component and callback.
    bool operator==(const ImageFilter& other) const { return component == other.component && renderFunc == other.renderFunc; }
};
