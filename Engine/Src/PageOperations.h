// The page operations that the main program's views and commands call on a
// batch page and its collection: table structure, text copy and removing
// areas (reloading a page whose source changed is the batch page's own).
#pragma once

#include <string>

#include "Engine/Batch.h"

namespace Engine {

// Marks block (an index into the page's layout blocks) as a table whose
// cells are shown. An index outside the blocks or a block that is not a
// table is an internal error.
void ShowTableStructure(IAnalysisPage& page, int block);

// Gives the layout the page's own objects (its born-digital words) when it
// holds none, so that text copied from an area finds them.
void PrepareTextCopy(IAnalysisPage& page);

// The password question of a source opened again without the user: context
// is the password the file was added with (a C string, empty when none was
// asked); it is given once, and a file it does not open is not asked again.
bool AnswerSourcePassword(void* context, int attempt, std::string& password);

// Removes every area (layout block) of the page.
void RemoveAreas(IAnalysisPage& page);

} // namespace Engine
