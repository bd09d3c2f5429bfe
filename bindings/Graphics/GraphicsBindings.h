// Registration of the graphics family's internal calls and of the mesh, renderer, line, GUI
// element and GL families registered with it.
#pragma once

void ExportGraphics();

// The families of the graphics table that live in files of their own, registered by
// ExportGraphics in this order: MeshFilter, CombineInstance and Mesh; Renderer and
// SkinnedMeshRenderer; TextMesh, TrailRenderer and LineRenderer; ParticleEmitter, ParticleAnimator
// and ParticleRenderer (bindings/Particles); GUIElement, GUITexture, GUIText, Font and GUILayer
// (bindings/GUI).
void RegisterMeshICalls();
void RegisterRendererICalls();
void RegisterTextMeshAndLineICalls();
void RegisterParticleICalls();
void RegisterGUIElementICalls();
