#pragma once

// Decides two properties of every cell of one found table: whether the cell is
// inverted (light text on a dark ground) and in which of the orientations 0-3 its text
// runs. Inversion comes from the page's objects inside each cell through the inversion
// detector, first from the objects alone, then with the page image, and last from the
// neighbouring cells. Orientation is decided only when the table flags ask for it: the
// cells whose text looks vertical are given to the orientation expert, longest text
// first and cells on the table's left or top edge before all others; every other cell
// gets orientation 0.
//
// Call order: construct on the table, DetectCellsInversion, then
// DetectCellsOrientation (which reads each candidate's inversion). The two per-pass
// caches of the expert's answers are enabled at the start of an analysis pass and
// cleared at its end.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"
#include "Page/Results/FoundTableBlock.h"
#include "UnSup/Quality.h"

class CExtractedImageObjects;
class CImagesAndObjectsStore;
class CRLEImageBody;

// The evidence shares and image fractions of one inversion detection.
struct CInversionShares {
    OxObj::rational strong;
    OxObj::rational weak;
    OxObj::rational firstImageFraction;
    OxObj::rational secondImageFraction;
};

// The expert's answer on the text of a region.
struct CRegionTextDirection {
    CRectangularArea textRect;
    int lineThickness = -1;
    int textLength = 0;
    bool horizontal = true;
};

// The expert's answer on the orientation of a region's text.
struct CRegionOrientation {
    int orientation = 0;
    bool found = false;
};

// The orientation expert as the detector uses it.
class ITableOrientationExpert {
public:
    virtual ~ITableOrientationExpert() = default;
    // Minimum elongation of a counted line, count-dominance ratio, minimum line count
    // of a lone direction, elongation-dominance ratio.
    virtual void SetDecisionParameters(int minElongation, int countDominance, int loneDirectionLines,
                                       int elongationDominance) = 0;
    virtual bool CanUseRecognition() const = 0;
    // Restricts the expert to the rectangle.
    virtual void PrepareRect(const CRectangularArea& rect) = 0;
    virtual CRegionTextDirection DetectRegionTextDirection(const CRectangularArea& rect, bool inverted) = 0;
    // The candidates are the orientations to try first, in order.
    virtual CRegionOrientation DetectRegionOrientation(const CRectangularArea& rect, bool inverted,
                                                       const OxObj::CArray<int>& candidates) = 0;
};

// What the orientation step needs of the request.
struct CTableOrientationRequest {
    CImagesAndObjectsStore* store = nullptr;
    CExtractedImageObjects* objects = nullptr;
    OxObj::IObject* recognizerParameters = nullptr;
    OxObj::IObject* preprocessingData = nullptr;
    // The flag words of the page flags and of the table flags objects.
    std::uint32_t pageFlags = 0;
    std::uint32_t tableFlags = 0;
    // The recognizer parameters name a Chinese, Japanese or Korean language.
    bool cjkLanguage = false;
};

class CTablePropertiesDetector {
public:
    // Table flag that asks for the orientation of the cells' text.
    static constexpr std::uint32_t DetectOrientationFlag = 0x8;
    // Page flag that selects the expert's recognition mode 3 instead of 2.
    static constexpr std::uint32_t FullRecognitionFlag = 0x40000000;

    // Enables both caches; internal error when one is enabled.
    static void EnableCaches();
    // Disables and empties both caches; internal error when one is disabled.
    static void ClearCaches();

    // Takes a counted reference; internal error for a null block.
    explicit CTablePropertiesDetector(CFoundTableBlock* table);

    // Decides the inversion of every cell from the page's objects.
    void DetectCellsInversion(CExtractedImageObjects& objects);
    // Decides the orientation of every cell; the inversion must be decided.
    void DetectCellsOrientation(const CTableOrientationRequest& request);

private:
    OxObj::CPtr<CFoundTableBlock> table;
    // The cells whose orientation this detector decided; the others are upright.
    mutable std::unordered_set<const CFoundTableCell*> oriented;

    void SetOrientation(CFoundTableCell& cell, int orientation) const;

    struct CCellForRecognition {
        CFoundTableCell* cell;
        CRectangularArea textRect;
        int lineThickness;
        int textLength;
    };
    struct CInversionCounts {
        int normal = 0;
        int inverted = 0;
    };
    void RateCells(const OxObj::CArray<CFoundTableCell*>& cells, CExtractedImageObjects& objects,
                   const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody* image,
                   const CInversionShares& shares, CInversionCounts& counts,
                   OxObj::CArray<CFoundTableCell*>& undecided) const;
    void ResolveInversionByNeighbours(const OxObj::CArray<CFoundTableCell*>& undecided,
                                      const CInversionCounts& counts) const;
    void SetDefaultOrientation() const;
    void CollectCellsForRecognition(ITableOrientationExpert& expert, const CTableOrientationRequest& request,
                                    OxObj::CArray<CCellForRecognition>& out) const;
    void DetectCellsOrientationByRecognition(ITableOrientationExpert& expert, const CTableOrientationRequest& request,
                                             const OxObj::CArray<CCellForRecognition>& cells) const;
};
