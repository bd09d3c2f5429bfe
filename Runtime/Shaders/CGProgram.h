// CGProgram: the asset (class ID 109) that holds one shader program source text, loaded and
// held only. It stores nothing of its own: its stored form is a TextAsset's.
#pragma once

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    REGISTER_DERIVED_CLASS(CGProgram, TextAsset)
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode);

    // The program text; its name is the text's last path component.
    void SetCGProgram(const KorvaStr& text);
    const KorvaStr& GetCGProgram() const { return m_CGProgram; }
    KorvaStr GetScriptClassName() const override;

private:
    KorvaStr m_CGProgram;
    KorvaStr m_CGProgramName;
};
