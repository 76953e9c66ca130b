// The batch's page-image stage: each page is turned a quarter turn, left
// (counter-clockwise, mode PIM_TurnLeft) or right (clockwise, PIM_TurnRight).
//
// A page of a PDF file is turned in its file: the callback's
// RotateSourcePage turns the source page in place and lets the batch page
// render again from the file, so the page's image, its size and its own
// words are the turned page's and the areas found on the old image are gone;
// a conversion afterwards reads the page as the file now holds it.
//
// Per page, in order: OnPageCounts (pages done, pages left), Pump and
// Continue (false stops the stage before the page), OnPagePercent 0, the
// turn, OnPagePercent 100. A page that could not be turned gets an error
// page message (severity 2) and stops the stage at once: the pages after it
// keep their images, so the pages turned and the file agree.
#pragma once

#include "Engine/Batch.h"

namespace Engine {

// The modes of IBatch::ProcessPageImages.
enum TPageImageMode { PIM_TurnRight = 0, PIM_TurnLeft = 2 };

class CPageImageStage {
public:
    // Returns TBatchResult bits: BR_Incomplete when the callback stopped the
    // stage before every page was turned, BR_Failed with it when a page could
    // not be turned. A mode other than the two, or no callback, is an
    // internal error.
    static DWORD Run(int mode, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchProcessCallback* callback);

private:
    // Turns one page; false (after its page message) when it was not turned.
    static bool TurnPage(IBatchPage* page, bool counterClockwise, IBatchProcessCallback* callback);
};

} // namespace Engine
