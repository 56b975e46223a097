#pragma once

#include "processor/SubtractiveProcessor.h"
#include "ui/CommonPagedSynthEditor.h"

namespace zarvo
{

struct SubtractiveEditorTraits
{
};

// The paged editor as this engine has it; its member functions are compiled for it alone,
// in src/ui/editor.
using SubtractivePagedEditor = CommonPagedSynthEditor<SubtractiveProcessor, SubtractiveEditorTraits>;

// The subtractive engine's editor: the paged editor as it is, nothing added.
class SubtractiveEditor : public SubtractivePagedEditor
{
public:
    using SubtractivePagedEditor::SubtractivePagedEditor;
};

} // namespace zarvo
