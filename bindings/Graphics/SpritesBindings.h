// The internal calls of KorvaEngine.Sprite and KorvaEngine.SpriteRenderer.
#pragma once

void ExportSpritesBindings();
