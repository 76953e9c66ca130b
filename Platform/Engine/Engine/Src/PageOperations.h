// The page operations that the main program's views and commands call on a
// batch page and its collection: table structure, text copy, reloading a
// page whose source changed, and removing areas.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

// Marks block (an index into the page's layout blocks) as a table whose
// cells are shown. An index outside the blocks or a block that is not a
// table is an internal error.
void ShowTableStructure(IAnalysisPage& page, int block);

// Gives the layout the page's own objects (its born-digital words) when it
// holds none, so that text copied from an area finds them.
void PrepareTextCopy(IAnalysisPage& page);

// Renders the page again from its source file at the engine's resolution
// and replaces its image and own objects; the areas found on the old image
// are dropped. A source that is not a file is an internal error; a file that
// needs a password or does not open is the PDF reader's check error.
void ReloadFromSource(const IBatchPageSource& source, IAnalysisPage& page);

// Removes every area (layout block) of the page.
void RemoveAreas(IAnalysisPage& page);

} // namespace Engine
