#pragma once

#include "processor/SubtractiveProcessor.h"
#include "ui/CommonPagedSynthEditor.h"

namespace zarvo
{

struct SubtractiveEditorTraits
{
    static constexpr int defaultWidth = 1000;
    static constexpr int defaultHeight = 700;
};

// The subtractive engine's editor: the paged shell as it is, nothing added.
class SubtractiveEditor : public CommonPagedSynthEditor<SubtractiveProcessor, SubtractiveEditorTraits>
{
public:
    using CommonPagedSynthEditor::CommonPagedSynthEditor;
};

} // namespace zarvo
