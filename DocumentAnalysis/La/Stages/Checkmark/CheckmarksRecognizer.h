// The bridge to the host's check-mark recogniser ("CheckmarkRecognizerSession"):
// every check mark the caller hands in gets an image of just its area and a
// check-mark block the host can query; one run of the host reads all single
// marks and groups, and the states and flags the host set are written back
// into the caller's blocks.
//
// Order of calls: construct, AddBlock for every caller block, Recognize once.
#pragma once

#include "Host/Blocks.h"
#include "Host/Sessions.h"
#include "OxObj/Array.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Results/CheckmarkBlock.h"
#include "Page/Results/GroupCheckmarkBlock.h"
#include "Core/Session/LAProgressMonitor.h"

class CCheckmarksRecognizer : public ICheckmarkRecognitionCallback {
public:
    // Over the page's image document and its preprocessing data (which
    // prepares each mark's image); the range is the run's share of the
    // caller's progress.
    CCheckmarksRecognizer(Image::IImageDocument* document, CImagePreprocessingData* data, const CProgressRange& range);
    CCheckmarksRecognizer(const CCheckmarksRecognizer&) = delete;
    CCheckmarksRecognizer& operator=(const CCheckmarksRecognizer&) = delete;

    // A single check mark (its region's bounding rectangle is its area) or a
    // group (each member over its check-mark rectangle); other blocks are
    // left alone. A group with invalid parameters is the user error
    // ERR_LA_NOT_VALID_GROUP_CHECKMARK_BLOCK_PARAMS.
    void AddBlock(ILABlock* block);
    int GetSingleCount() const { return singles.Size(); }
    int GetGroupCount() const { return groups.Size(); }

    // One run of the host over the singles and groups, then every group and
    // every single is finished; nothing without a check mark.
    void Recognize();

    // The host's callback after each read single (indexes 0 to singles - 1)
    // and then each group (the following indexes): a step of the progress; a
    // cancelled run answers false. An index beyond the singles and groups is
    // internal error "CheckmarksRecognizer" 90 and stops the run.
    bool OnCheckmark(int index) override;
    void Ignore(int) override {}

private:
    CRecognitionProgressMonitor monitor;
    CImagesAndObjectsPreparer preparer;
    OxObj::CArray<OxObj::CPtr<CCheckmarkBlock>> singles;
    OxObj::CArray<OxObj::CPtr<CGroupCheckmarkBlock>> groups;
};
