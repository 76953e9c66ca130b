#pragma once

// The page model of Chinese, Japanese and Korean pages, whose blocks may hold
// horizontal or vertical text. A page without (enough) vertical CJK lines is read
// by one nested layout search over the whole page. Otherwise the page is cut into
// blocks of one text direction by the CJK X-Y cut, neighbouring blocks of one
// direction are joined where no block of the other direction lies between them, and
// every block is read by a nested layout search of its own: the horizontal ones on
// the page, the vertical ones on the page turned by a quarter turn, where vertical
// text reads horizontally. The one proposal joins the best reading of every block.

#include <memory>
#include <vector>

#include "Models/CJK/CJKDocumentModelInstance.h"
#include "Models/Search/DocumentModelGenerator.h"
#include "OxObj/Array.h"
#include "Stages/BlockSplitting/RXYCPage.h"
#include "Stages/Orientation/CJKTools.h"

class CCJKDocumentModelGenerator : public CDocumentModelGenerator {
public:
    CCJKDocumentModelGenerator() = default;
    ~CCJKDocumentModelGenerator() override;

    // A part of the page that one nested search reads.
    struct CChildRecord {
        CRectangularArea Rect;
        Rgn::CRegion Region;
    };

    // Whether the page's CJK lines make it a page of vertical text: the elongations
    // (long side over short side, whole numbers) of the vertical lines outside tables
    // reach at least 1/128 of those of the horizontal lines.
    static bool IsVerticalTextPage(const CImageObjectList& horizontalLines, const CImageObjectList& verticalLines,
                                   const OxObj::CArray<CRectangularArea>& tableRects);
    // Joins records of one kind whose union (grown over the records of that kind it
    // overlaps) meets no record of the other kind; the joined record covers the whole
    // union rectangle. Internal error ("CJKDocumentModelGenerator" 291) when the
    // bookkeeping fails.
    static void MergeChildren(std::vector<CChildRecord>& records, const std::vector<CChildRecord>& others);

    int HorizontalChildCount() const { return static_cast<int>(horizontalChildren.size()); }
    int VerticalChildCount() const { return static_cast<int>(verticalChildren.size()); }
    const CImageObjectList& HorizontalLines() const { return horizontalLines; }
    const CImageObjectList& VerticalLines() const { return verticalLines; }
    const OxObj::CArray<CRectangularArea>& TableRects() const { return tableRects; }
    CImagesAndObjectsStore* PreparedStore() const { return turned.Store.Get(); }

protected:
    // Internal error ("CJKDocumentModelGenerator" 140) without a CJK language.
    void Initialize() override;
    // The one proposal; the generator stops itself. Internal error
    // ("CJKDocumentModelGenerator" 327) without a CJK language.
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    // A nested search with the white separators found for its region, which lie in
    // the object set of its page only while the search works.
    struct CChild {
        std::unique_ptr<CDocumentModelGenerator> generator;
        CImageObjectList whiteSeparators;
        CImagesAndObjectsStore* store = nullptr;
    };

    OxObj::CPtr<CRXYCPage> ownPage;
    Rgn::CRegion turnedRegion;
    CImageObjectList horizontalLines;
    CImageObjectList verticalLines;
    OxObj::CArray<CRectangularArea> tableRects;
    std::vector<std::unique_ptr<CChild>> horizontalChildren;
    std::vector<std::unique_ptr<CChild>> verticalChildren;
    CTurnedRequestPage turned;

    void ExtractTableRects();
    void BuildCJKLines();
    bool PrepareTurnedPage();
    // The turned page in the coordinates of the objects (extraction pixels).
    OxObj::CRect TurnedObjectsPage() const;
    void ExtendChildBySeparators(CChildRecord& record, const std::vector<CChildRecord>& all);
    void CreateWholePageLayout();
    void CreateHorizontalChildLayout(const Rgn::CRegion& region);
    void CreateVerticalChildLayout(const Rgn::CRegion& region);
    // Initialises the child's generator with the context while its white separators
    // are in the object set.
    void StartChild(CChild& child, const CDocumentModelContext& context);
    std::unique_ptr<CChild> MakeChild(CImagesAndObjectsStore& store, const Rgn::CRegion& region);
    CDocumentModelInstancePtr AskChild(CChild& child);
};

// Registers the generator under the CJK bit of the model mask.
void RegisterCJKDocumentModel();
