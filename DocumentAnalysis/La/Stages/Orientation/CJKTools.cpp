/*
 * Carries geometry between a page and its quarter-turned form, in both directions. On the way in,
 * PrepareRequestImagesAndObjects turns the page image, request region, preprocessing data and
 * gradient separators, and prepares a store for the turned page. On the way out,
 * TurnFoundBlockBack converts blocks found there into new blocks of the unturned page, with tables
 * rebuilt boundary by boundary. Everything rests on the pair TurnRectQuarter and TurnRectBack,
 * which must stay exact inverses and need the same reference rectangle for both directions.
 */
#include "Stages/Orientation/CJKTools.h"

#include <algorithm>

#include "Host/ImageServices.h"
#include "OxObj/Archive.h"
#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Page/Results/FoundTableBlock.h"
#include "Core/Session/LAHeapManager.h"

// Only the height of turnedPage matters, as the unturned width W. With W = 100 the rectangle (10,
// 20, 30, 50) becomes (20, 70, 50, 90). Right and left change places in the subtraction, which
// keeps top below bottom in value.
OxObj::CRect TurnRectQuarter(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    return OxObj::CRect(rect.top, w - rect.right, rect.bottom, w - rect.left);
}

// Undoes TurnRectQuarter: with W = 100, (20, 70, 50, 90) gives 100 - 90 = 10, 20, 100 - 70 = 30
// and 50, the rectangle (10, 20, 30, 50) again.
OxObj::CRect TurnRectBack(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    return OxObj::CRect(w - rect.bottom, rect.left, w - rect.top, rect.right);
}

namespace {

void TurnRects(const OxObj::CRect& turnedPage, OxObj::CArray<OxObj::CRect>& rects) {
    for (int i = 0; i < rects.Size(); i++) {
        rects[i] = TurnRectQuarter(turnedPage, rects[i]);
    }
}

} // namespace

void RotateRegionQuarterTurn(const OxObj::CRect& turnedPage, Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    TurnRects(turnedPage, rects);
    region = Rgn::CRegion(rects);
}

// Changes the host's object in place, so a caller that must keep the original passes a copy, as
// TurnedCopy does. The region must not be null.
void TurnHostRegion(const OxObj::CRect& turnedPage, Image::IRegion* region) {
    OxObj::CArray<OxObj::CRect> rects;
    region->GetRects(rects);
    TurnRects(turnedPage, rects);
    region->SetRects(rects);
}

void TurnRegionBack(const OxObj::CRect& turnedPage, const Rgn::CRegion& region, Rgn::CRegion& out) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    for (int i = 0; i < rects.Size(); i++) {
        // Rectangles are added to whatever the output already holds; for the mapped region alone
        // the caller passes an empty one.
        out.AddRect(TurnRectBack(turnedPage, rects[i]));
    }
}

void RotateSplitPointsQuarterTurn(const OxObj::CRect& turnedPage, const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                                  OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out) {
    if (!out.IsEmpty() || points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("CJKTools", 67);
        return;
    }
    // The mapping runs from the turned page to the unturned one, the opposite way to
    // RotateRegionQuarterTurn. The source points are only read; each result is a new object.
    const int w = QuarterTurnReferenceWidth(turnedPage);
    for (int i = 0; i < points.Size(); i++) {
        const CSplitPoint& point = *points[i];
        OxObj::CArray<CSplitInterval> intervals;
        for (int k = 0; k < point.Intervals.Size(); k++) {
            CSplitInterval interval = point.Intervals[k];
            const OxObj::CRect back = TurnRectBack(turnedPage, interval.rect.ToRect());
            interval.rect = CRectangularArea(back.left, back.top, back.right, back.bottom);
            intervals.Add(interval);
        }
        OxObj::CPtr<CSplitPoint> turned(new CSplitPoint(!point.IsHorizontal, intervals));
        turned->Quality = point.Quality;
        // A horizontal cut at y = p lies at x = W - p on the unturned page: with W = 100, 30
        // becomes 70. A vertical cut at x = p becomes a horizontal one at y = p, with no change of
        // number. The result is stored in 16 bits, so page sides have to fit that range.
        turned->Position = static_cast<std::int16_t>(point.IsHorizontal ? w - point.Position : point.Position);
        out.Add(turned);
    }
}

void RotateGradientSeparatorsQuarterTurn(const OxObj::CRect& turnedPage, const CImageObjectList& source,
                                         CImageObjectList& target) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // The kind test is what makes the cast below valid; objects of other kinds are passed
        // over.
        if (object->Kind() != IOK_GradientSeparator) {
            continue;
        }
        const auto& gradient = static_cast<const CGradientSeparatorImageObject&>(*object);
        auto* turned = new CGradientSeparatorImageObject;
        const OxObj::CRect rect = TurnRectQuarter(turnedPage, gradient.Rect().ToRect());
        turned->SetRect(CRectangularArea(rect.left, rect.top, rect.right, rect.bottom));
        // The exclusive or flips the vertical flag alone and leaves the other flags as they were.
        turned->SetFlags(gradient.Flags() ^ ImageObjectVerticalFlag);
        turned->SetQuality(gradient.Quality());
        turned->SetValue(gradient.Value());
        target.AddLast(turned);
    }
}

OxObj::CPtr<CFoundBlock> TurnFoundBlockBack(const OxObj::CRect& turnedPage, const CFoundBlock& block) {
    // The mapped region serves the text and picture cases; a table derives its geometry from its
    // own rectangle and boundaries.
    Rgn::CRegion region;
    TurnRegionBack(turnedPage, block.GetRegion(), region);
    switch (block.GetKind()) {
    case FBK_Text: {
        const auto& text = static_cast<const CFoundTextBlock&>(block);
        // The vertical flag is negated because a line that runs horizontally on the turned page
        // runs vertically on the unturned one.
        return OxObj::CPtr<CFoundBlock>(
                new CFoundTextBlock(region, text.GetTextType(), text.IsInverted(), !text.IsVertical()));
    }
    case FBK_Table:
        return TurnFoundTableBack(turnedPage, static_cast<const CFoundTableBlock&>(block));
    case FBK_Picture:
        return OxObj::CPtr<CFoundBlock>(new CFoundPictureBlock(region));
    case FBK_Barcode:
        OX_INTERNAL_ERROR_AT("CJKTools", 56);
        return OxObj::CPtr<CFoundBlock>();
    default:
        OX_INTERNAL_ERROR_AT("CJKTools", 59);
        return OxObj::CPtr<CFoundBlock>();
    }
}

namespace {

// The quality of a table boundary rebuilt on the unturned page.
const int turnedBoundaryQuality = 15;

// A border of the turned table on the unturned page; a missing border stays missing.
OxObj::CPtr<CSplitPoint> TurnBorderBack(const OxObj::CRect& turnedPage, CSplitPoint* border) {
    if (border == nullptr) {
        return OxObj::CPtr<CSplitPoint>();
    }
    // The single border goes through the array function so that borders and other split points
    // share one mapping. One input point and a fresh output array meet that function's
    // precondition.
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> source;
    source.Add(OxObj::CPtr<CSplitPoint>(border));
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> back;
    RotateSplitPointsQuarterTurn(turnedPage, source, back);
    return back.Size() == 1 ? back[0] : OxObj::CPtr<CSplitPoint>();
}

// A boundary at a position of the unturned page: a band from position - 1 to
// position + 1 (inside the page) across the table.
OxObj::CPtr<CSplitPoint> BoundaryBand(bool horizontal, int position, const CRect16& table, int pageSide) {
    // The band is cut off at the page's edges: with a side of 100, position 40 gives 39 to 41,
    // position 0 gives 0 to 1 and position 100 gives 99 to 100. Position itself is stored as
    // passed in.
    const int from = std::max(position - 1, 0);
    const int to = std::min(position + 1, pageSide);
    const CRectangularArea band = horizontal ? CRectangularArea(table.Left, from, table.Right, to)
                                             : CRectangularArea(from, table.Top, to, table.Bottom);
    OxObj::CPtr<CSplitPoint> point(new CSplitPoint(horizontal, band, 0));
    point->Quality = CQuality(turnedBoundaryQuality);
    point->Position = static_cast<std::int16_t>(position);
    return point;
}

CRect16 RectBack(const OxObj::CRect& turnedPage, const CRect16& rect) {
    return CRect16::FromRect(TurnRectBack(turnedPage, rect.ToRect()));
}

// A copy of a host region turned a quarter; null for a missing or empty region.
OxObj::CPtr<Image::IRegion> TurnedCopy(const OxObj::CRect& turnedPage, Image::IRegion* region) {
    OxObj::CArray<OxObj::CRect> rects;
    if (region != nullptr) {
        region->GetRects(rects);
    }
    if (rects.IsEmpty()) {
        return OxObj::CPtr<Image::IRegion>();
    }
    OxObj::CPtr<Image::IRegion> turned = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (turned.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return turned;
    }
    // The new region first receives the unturned rectangles and is then turned in place, so the
    // source region is not modified.
    turned->SetRects(rects);
    TurnHostRegion(turnedPage, turned.Get());
    return turned;
}

} // namespace

OxObj::CPtr<CFoundBlock> TurnFoundTableBack(const OxObj::CRect& turnedPage, const CFoundTableBlock& table) {
    // The unturned page's sides are the turned page's sides exchanged: its width is the turned
    // height, its height the turned width. They limit the bands of the columns and rows below.
    const int pageWidth = QuarterTurnReferenceWidth(turnedPage);
    const int pageHeight = turnedPage.right - turnedPage.left;
    const CRect16 rect = RectBack(turnedPage, table.GetTableRect());
    OxObj::CPtr<CFoundTableBlock> back(new CFoundTableBlock(rect));
    // The turned table's bottom is the page's left, its left the top, its top the
    // right and its right the bottom.
    const OxObj::CPtr<CSplitPoint> left = TurnBorderBack(turnedPage, table.GetBottomBorder());
    const OxObj::CPtr<CSplitPoint> top = TurnBorderBack(turnedPage, table.GetLeftBorder());
    const OxObj::CPtr<CSplitPoint> right = TurnBorderBack(turnedPage, table.GetTopBorder());
    const OxObj::CPtr<CSplitPoint> bottom = TurnBorderBack(turnedPage, table.GetRightBorder());
    // A border that the turned table lacks is passed on as null.
    back->SetBorders(left.Get(), top.Get(), right.Get(), bottom.Get());
    // Row k of the turned table lies at x = W - position on the page: the rows come
    // in reverse, so that the columns run from left to right as the grid needs.
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& rows = table.GetRowBoundaries();
    const int rowCount = rows.Size();
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> columnsBack;
    // With W = 100, rows at 20, 60 and 90 give columns at 10, 40 and 80. Row k therefore ends up
    // at index rowCount - 1 - k, which columnFromRow relies on.
    for (int k = rowCount - 1; k >= 0; k--) {
        columnsBack.Add(BoundaryBand(false, pageWidth - rows[k]->Position, rect, pageWidth));
    }
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> rowsBack;
    // A column's x on the turned page is already the y of a row on the unturned page, so positions
    // and order both carry over.
    for (const OxObj::CPtr<CSplitPoint>& column : table.GetColumnBoundaries()) {
        rowsBack.Add(BoundaryBand(true, column->Position, rect, pageHeight));
    }
    back->SetVerticalSeparators(columnsBack);
    back->SetHorizontalSeparators(rowsBack);
    // Translates a cell's row boundary index into the matching column boundary. The index -1
    // stands for the table's outer border; with three rows, index 0 picks columnsBack[2].
    const auto columnFromRow = [&](int row, const OxObj::CPtr<CSplitPoint>& border) {
        return row == -1 ? border.Get() : columnsBack[rowCount - 1 - row].Get();
    };
    // The same for column boundaries, whose indices do not change because their order was kept.
    const auto rowFromColumn = [&](int column, const OxObj::CPtr<CSplitPoint>& border) {
        return column == -1 ? border.Get() : rowsBack[column].Get();
    };
    for (int i = 0; i < table.GetCellCount(); i++) {
        const CFoundTableCell& cell = *table.GetCell(i);
        // The sides change roles as the borders do: bottom gives left, left gives top, top gives
        // right and right gives bottom. The cells get pointers to the very split points set as
        // separators above, not to equal copies.
        back->AddCellBySeparators(RectBack(turnedPage, cell.ContentRect), columnFromRow(cell.Bottom, left),
                                  rowFromColumn(cell.Left, top), columnFromRow(cell.Top, right),
                                  rowFromColumn(cell.Right, bottom));
    }
    // The grid comes last, once borders, separators and all cells are in place.
    back->BuildGrid();
    return OxObj::CPtr<CFoundBlock>(back.Get());
}

OxObj::CPtr<CImagePreprocessingData> TurnPreprocessingData(const OxObj::CRect& turnedPage,
                                                           const CImagePreprocessingData& source) {
    OxObj::CPtr<CImagePreprocessingData> turned(new CImagePreprocessingData());
    // A missing or empty region comes back as null, and the new record is then left without one.
    const OxObj::CPtr<Image::IRegion> matrix = TurnedCopy(turnedPage, source.GetMatrixRegion());
    if (!matrix.IsNull()) {
        turned->SetMatrixRegion(matrix.Get());
    }
    const OxObj::CPtr<Image::IRegion> closing = TurnedCopy(turnedPage, source.GetClosingRegion());
    if (!closing.IsNull()) {
        // The radius is passed on unchanged, since a quarter turn keeps lengths.
        turned->SetClosing(closing.Get(), source.GetClosingRadius());
    }
    for (int i = 0; i < source.GetTextureRegionCount(); i++) {
        ITextureRegionDescription* texture = source.GetTextureRegion(i);
        if (texture == nullptr) {
            // The null entry holds the place, so that later descriptions keep their position in
            // the list.
            turned->AddTextureRegion(nullptr);
            continue;
        }
        // The description is duplicated before its region is replaced, so the source's textures
        // stay in the coordinates of the unturned page.
        const OxObj::CPtr<OxObj::IObject> copy = OxObj::DuplicateObject(texture);
        ITextureRegionDescription* description = dynamic_cast<ITextureRegionDescription*>(copy.Get());
        if (description == nullptr) {
            OX_INTERNAL_ERROR_AT("Errors", 128);
            continue;
        }
        // The geometry and measures come from the source, whatever the host's copy keeps.
        description->SetFirstMeasure(texture->GetFirstMeasure());
        description->SetSecondMeasure(texture->GetSecondMeasure());
        description->SetThirdMeasure(texture->GetThirdMeasure());
        description->SetRegion(TurnedCopy(turnedPage, texture->GetRegion()).Get());
        turned->AddTextureRegion(description);
    }
    turned->SetResolution(source.GetResolution());
    return turned;
}

namespace {

template <class T>
OxObj::CPtr<T> MakeNamedHostObject(const char16_t* name) {
    // On failure the error is raised and the null pointer still returned, so callers have to test
    // the result.
    OxObj::CPtr<T> object = OxObj::CreateObject<T>(name);
    if (object.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    return object;
}

} // namespace

void PrepareRequestImagesAndObjects(const CImagesAndObjectsStore& requestStore, const Rgn::CRegion& requestRegion,
                                    CImagePreprocessingData* data, bool lowResolution, bool legacyOption,
                                    CTurnedRequestPage& out) {
    Image::IImageDocument* document = requestStore.Document;
    Image::IImage* image = document->GetImage();
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    // The stages build on each other: check the region, turn the image, check its size, then make
    // the store, region and data and run the preparer. An early return comes before out.Store is
    // assigned, although out.Document may already be set.
    const OxObj::CRect analysed = requestRegion.GetBoundingRect();
    // An empty region passes the test because it stands for the whole page further down. Right and
    // bottom are exclusive, so they may equal the image's width and height.
    if (!analysed.IsEmpty() &&
        (analysed.left < 0 || analysed.top < 0 || analysed.right > width || analysed.bottom > height)) {
        OX_INTERNAL_ERROR_AT("CJKTools", 90);
        return;
    }
    {
        // The braces limit the memory scope to the creation of the host objects and the turned
        // document; the store and the preprocessing data are made after it has ended.
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<Image::IImageServices> services =
                MakeNamedHostObject<Image::IImageServices>(u"Image.ImageServices");
        OxObj::CPtr<Image::ICreateDocumentMode> mode =
                MakeNamedHostObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
        if (services.IsNull() || mode.IsNull()) {
            return;
        }
        // The rotation has to be the same quarter turn as in TurnRectQuarter, which sends the
        // page's right edge to the top. The size tests below would not notice a turn the other
        // way, as it gives the same width and height.
        mode->SetRotation(-90, 1);
        mode->SetFill(Image::ColorValueFromColorRef(0x00FFFFFF));
        services->CreateDocument(out.Document, image, mode.Get(), u"");
    }
    if (out.Document.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    // The sizes must be exchanged exactly, because the reference rectangle is built from the
    // unturned width and height and not read from the turned image.
    Image::IImageInfo* turnedInfo = out.Document->GetImage()->GetInfo();
    if (turnedInfo->GetHeight() != width) {
        OX_INTERNAL_ERROR_AT("CJKTools", 583);
        return;
    }
    if (turnedInfo->GetWidth() != height) {
        OX_INTERNAL_ERROR_AT("CJKTools", 584);
        return;
    }
    // For a page 2000 wide and 3000 high this is (0, 0, 3000, 2000); its height of 2000 is the W
    // that the turning functions take from it.
    const OxObj::CRect turnedPage(0, 0, height, width);
    out.Store = new CImagesAndObjectsStore(out.Document.Get(), turnedPage);
    // The whole page is written in unturned coordinates here, since the next line turns the region
    // in either case.
    out.Region = requestRegion.IsEmpty() ? Rgn::CRegion(OxObj::CRect(0, 0, width, height)) : requestRegion;
    RotateRegionQuarterTurn(turnedPage, out.Region);
    OxObj::CPtr<CImagePreprocessingData> source(data);
    // Without data an empty record is turned instead, so out.PreprocessingData is set in both
    // cases.
    if (source.IsNull()) {
        source = new CImagePreprocessingData();
    }
    out.PreprocessingData = TurnPreprocessingData(turnedPage, *source);
    CImagesAndObjectsPreparer preparer(out.Document.Get());
    // The options and the turned preprocessing data have to be in place before Prepare, which
    // works on the turned document and takes the turned region.
    preparer.NeedObjects = true;
    preparer.NeedWhiteObjects = true;
    preparer.NeedBlackSeparators = true;
    preparer.NeedDottedSeparators = true;
    preparer.NeedVertical = true;
    preparer.CJKText = true;
    preparer.LowExtractionResolution = lowResolution;
    preparer.ExtractorOption6 = legacyOption;
    preparer.SetPreprocessingData(out.PreprocessingData.Get());
    preparer.Prepare(out.Region, static_cast<IBlockPreprocessingParams*>(nullptr), out.Store);
    // Gradient separators are taken over from the request store, not looked for in these lines; if
    // either store has no extracted objects, none are copied.
    if (!requestStore.ExtractedObjects.IsNull() && !out.Store->ExtractedObjects.IsNull()) {
        const CRectangularArea& extraction = out.Store->ExtractedObjects->PageRect();
        // The reference here is the size of the extracted objects' own page rectangle, moved to
        // the origin, and not turnedPage. Its height acts as W for the separators, so their
        // coordinates must be in the scale of that rectangle.
        RotateGradientSeparatorsQuarterTurn(OxObj::CRect(0, 0, extraction.Width(), extraction.Height()),
                                            requestStore.ExtractedObjects->GradientSeparators(),
                                            out.Store->ExtractedObjects->GradientSeparators());
    }
}
