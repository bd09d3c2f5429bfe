// The GL family of the Graphics binding file: its internal calls, registered with the Graphics
// family's, and the three matrix stacks behind GL.PushMatrix and GL.PopMatrix.
#pragma once

class MatrixStack;

extern MatrixStack g_WorldMatrixStack;
extern MatrixStack g_ViewMatrixStack;
extern MatrixStack g_ProjectionMatrixStack;

// Each stack back to one identity matrix.
void ResetGLMatrixStacks();
void ExportGLBindings();
