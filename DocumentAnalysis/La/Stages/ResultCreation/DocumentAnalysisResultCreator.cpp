/*
 * Turns page model objects into the found blocks of an analysis result. A call enters through
 * AddModelObject, which dispatches on the object's kind; a text column comes back to the same
 * dispatch for its tables and pictures, while its runs of neighbouring paragraphs are shaped
 * together. Text is first measured, then shaped inside the region passed down from the caller,
 * whereas table, picture and barcode bodies are grown by a margin within that region and framed by
 * their captions. The methods append to one shared result, so the order of the calls is the order
 * of the blocks. A broken precondition raises an internal error whose number tells which check
 * failed.
 */
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "Stages/ResultCreation/TextBlockFormation.h"
#include "Page/Results/FoundTableBlock.h"

namespace {

const char* const sourceName = "DocumentAnalysisResultCreator";

// Indexes of the block margins of the start-up table.
const int barcodeMarginIndex = 0;
const int pictureMarginIndex = 1;
const int tableMarginIndex = 2;
// Text keeps off a column's pictures by the margin of text regions, 3/2 points.
const int textClearanceNumerator = 3;
const int textClearanceDenominator = 2;

CRect16 ToRect16(const OxObj::CRect& rect) { return CRect16::FromRect(rect); }

Rgn::CRegion RegionOf(const CRectangularArea& rect) { return Rgn::CRegion(rect.ToRect()); }

// The common inverted bit of lines; internal error at line when they disagree.
bool CommonInvertedBit(const OxObj::CArray<CLineDocumentModelObject*>& lines, int line) {
    // The first line sets the value the others are compared with, so the list must not be empty. A
    // block carries a single inverted flag, which is why a mixed group has no valid answer. The
    // line argument is the error number of the calling method.
    const bool inverted = lines[0]->IsLightOnDark();
    for (const CLineDocumentModelObject* each : lines) {
        if (each->IsLightOnDark() != inverted) {
            OX_INTERNAL_ERROR_AT(sourceName, line);
        }
    }
    return inverted;
}

// The pictures of a list of objects, and the area left to text beside them: the region
// without the pictures, each widened by the margin of text regions. A picture found
// inside a text column lies inside the column's region, and the text beside it would
// otherwise be shaped over it (the margin leaves no sliver of text region between a
// picture and the column's edge).
struct CPictureClearance {
    // The exact union of the picture regions, without the margin.
    Rgn::CRegion pictures;
    // Filled only when there are pictures; otherwise it stays empty, so test pictures before using
    // it.
    Rgn::CRegion beside;
};

CPictureClearance PictureClearanceOf(const OxObj::CArray<CDocumentModelObject*>& list, const Rgn::CRegion& region,
                                     int resolution) {
    // A point is 1/72 inch, so at 300 dots per inch the margin of 3/2 points comes to 6.25 pixels
    // before it is made a whole number.
    const int margin = FractionOfPointsToPixels(textClearanceNumerator, textClearanceDenominator, resolution);
    CPictureClearance clearance;
    Rgn::CRegion widened;
    for (const CDocumentModelObject* object : list) {
        if (object->Kind() == DMOK_Picture) {
            const Rgn::CRegion& picture = static_cast<const CPictureDocumentModelObject&>(*object).Region();
            // Inflate changes the region in place, so the margin goes on a copy and the exact
            // shape is still there for the pictures union.
            Rgn::CRegion grown = picture;
            grown.Inflate(margin, margin);
            clearance.pictures.Combine(picture, Rgn::UniteRuns);
            widened.Combine(grown, Rgn::UniteRuns);
        }
    }
    if (!clearance.pictures.IsEmpty()) {
        Rgn::Subtract(clearance.beside, region, widened);
    }
    return clearance;
}

// The area that the text blocks of a group of paragraphs may cover: the area beside the
// pictures, and the group's lines, which keep their rectangles outside the pictures
// proper (a line wholly inside a picture keeps its whole rectangle).
Rgn::CRegion TextClip(const CParagraphArray& group, const CPictureClearance& clearance, const Rgn::CRegion& region) {
    // With no pictures the beside area is empty, and going on would limit the text to the bare
    // rectangles of its lines instead of the whole region.
    if (clearance.pictures.IsEmpty()) {
        return region;
    }
    Rgn::CRegion clip = clearance.beside;
    for (const CParagraphDocumentModelObject* paragraph : group) {
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            Rgn::CRegion own(line->Rect().ToRect());
            // Cut to the region first, so that adding line rectangles can never carry the clip
            // outside it.
            own.Combine(region, Rgn::IntersectRuns);
            Rgn::CRegion outside;
            // The exact pictures are subtracted here, not the widened ones, so a line may reach
            // into the margin. With a picture ending at x = 200 and a margin of 6, the beside area
            // starts at 206, but a line starting at 203 adds 203 to 206 back for its own height.
            Rgn::Subtract(outside, own, clearance.pictures);
            // An empty remainder means the line lies inside the pictures or outside the region. In
            // the first case its rectangle is kept so the text is not lost; in the second own is
            // empty too and adds nothing.
            clip.Combine(outside.IsEmpty() ? own : outside, Rgn::UniteRuns);
        }
    }
    return clip;
}

} // namespace

// Maps the side of a caption to the type number given to its text blocks. Elsewhere here body
// paragraphs use 0, running titles 5 and lines inside pictures 7, while the header and footer
// lines of contents share 1 with header captions.
int GetCaptionTextType(int code) {
    switch (code) {
    case CP_Left:
        return 3;
    case CP_Header:
        return 1;
    case CP_Right:
        return 4;
    case CP_Footer:
        return 2;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 881);
        return -1;
    }
}

// Widens input by the margin, cuts the growth to clip, then adds input back, so the result always
// contains input even where that lies beyond clip. With a margin of 3 pixels and a clip of 0 to
// 21, an input of 10 to 20 becomes 7 to 21, and an input of 10 to 30 becomes 7 to 30. A zero
// margin returns input unchanged and ignores clip.
Rgn::CRegion GrowRegionWithin(const Rgn::CRegion& input, const Rgn::CRegion& clip, int resolution,
                              const OxObj::rational& margin) {
    Rgn::CRegion grown(input);
    if (margin.numerator != 0) {
        const int pixels = FractionOfPointsToPixels(margin, resolution);
        grown.Inflate(pixels, pixels);
        grown.Combine(clip, Rgn::IntersectRuns);
        // Must follow the intersection; done before it, the parts of input outside clip would be
        // cut off again.
        grown.Combine(input, Rgn::UniteRuns);
    }
    // Since input is part of the result on both paths, this can only be reached with an empty
    // input.
    if (grown.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 304);
    }
    return grown;
}

CDocumentAnalysisResultCreator::CDocumentAnalysisResultCreator(CExtractedImageObjects& objects)
    : objects(objects), result(new CDocumentAnalysisResult()) {}

void CDocumentAnalysisResultCreator::AddModelObject(const CDocumentModelObject* object, const Rgn::CRegion& region) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 865);
    }
    AddModelObjectOfKind(object, region);
}

void CDocumentAnalysisResultCreator::PassResult(OxObj::CPtr<CDocumentAnalysisResult> otherResult) {
    // Both pointers are checked before they are dereferenced for the copy.
    if (result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
    }
    if (otherResult.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 252);
    }
    CDocumentAnalysisResult::CopyBlocksTo(*otherResult, *result);
}

// The casts below rely on Kind() matching the object's real class. Lines and drop caps are refused
// because they become blocks only through the object that holds them. The region is handed on
// unchanged, so nested objects are bounded by the same area as their container.
void CDocumentAnalysisResultCreator::AddModelObjectOfKind(const CDocumentModelObject* object,
                                                          const Rgn::CRegion& region) {
    switch (object->Kind()) {
    case DMOK_Line:
        OX_INTERNAL_ERROR_AT(sourceName, 926);
        break;
    case DMOK_DropCap:
        OX_INTERNAL_ERROR_AT(sourceName, 932);
        break;
    case DMOK_RunningTitle:
        AddRunningTitle(static_cast<const CRunningTitleDocumentModelObject&>(*object), region);
        break;
    // A paragraph that arrives alone forms a group of one and is shaped in the plain region,
    // without the exclusions and picture clearance that a column's paragraphs get.
    case DMOK_Paragraph: {
        CParagraphArray group;
        group.Add(
                const_cast<CParagraphDocumentModelObject*>(static_cast<const CParagraphDocumentModelObject*>(object)));
        AddParagraphs(group, region);
        break;
    }
    case DMOK_TextColumn: {
        const CTextColumnDocumentModelObject& column = static_cast<const CTextColumnDocumentModelObject&>(*object);
        if (!column.IsFinished()) {
            OX_INTERNAL_ERROR_AT("TextColumnDocumentModelObject", 201);
        }
        // The column's text keeps out of its tables and pictures: the lines beside a
        // picture make a block beside it, not one over it.
        OxObj::CArray<CRectangularArea> objectParts;
        // Gathered over the whole column before any block is made, so a paragraph also keeps out
        // of a table or picture that comes after it in the list.
        for (const CDocumentModelObject* part : column.Objects()) {
            if (part->Kind() != DMOK_Paragraph) {
                for (const CRectangularArea& rect : PartsOf(*part)) {
                    objectParts.Add(rect);
                }
            }
        }
        AddModelObjectList(column.Objects(), region, objectParts);
        break;
    }
    case DMOK_Table:
        // The number passed with the captions is the error raised when a caption's text height
        // cannot be measured; each kind of body has its own, so the error tells which kind was
        // being added.
        AddCaptionedBody(static_cast<const CTableDocumentModelObject*>(object)->Captions(), region, 1152,
                         &CDocumentAnalysisResultCreator::AddTableStructure, object);
        break;
    case DMOK_TableOfContents:
        AddTableOfContents(static_cast<const CTableOfContentsDocumentModelObject&>(*object), region);
        break;
    case DMOK_Picture:
        AddCaptionedBody(static_cast<const CPictureDocumentModelObject*>(object)->Captions(), region, 1265,
                         &CDocumentAnalysisResultCreator::AddPictureBody, object);
        break;
    case DMOK_Barcode:
        AddCaptionedBody(static_cast<const CBarcodeDocumentModelObject*>(object)->Captions(), region, 1309,
                         &CDocumentAnalysisResultCreator::AddBarcodeBody, object);
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 918);
        break;
    }
}

// For a list of paragraph, paragraph, table, paragraph this shapes the first two together, adds
// the table, then shapes the last one alone. The picture clearance comes from the whole list, so
// it applies to groups on either side of a picture.
void CDocumentAnalysisResultCreator::AddModelObjectList(const OxObj::CArray<CDocumentModelObject*>& list,
                                                        const Rgn::CRegion& region,
                                                        const OxObj::CArray<CRectangularArea>& excludeRects) {
    // Consecutive paragraphs are shaped together; the others keep their place.
    const CPictureClearance clearance = PictureClearanceOf(list, region, Resolution());
    CParagraphArray group;
    for (const CDocumentModelObject* object : list) {
        if (object->Kind() == DMOK_Paragraph) {
            group.Add(const_cast<CParagraphDocumentModelObject*>(
                    static_cast<const CParagraphDocumentModelObject*>(object)));
            continue;
        }
        // The waiting paragraphs must be written out before the object that ends their run, or
        // their blocks would follow it in the result.
        if (!group.IsEmpty()) {
            AddParagraphs(group, TextClip(group, clearance, region), excludeRects);
            group.Empty();
        }
        AddModelObjectOfKind(object, region);
    }
    // A run that reaches the end of the list has no later object to trigger its output.
    if (!group.IsEmpty()) {
        AddParagraphs(group, TextClip(group, clearance, region), excludeRects);
    }
}

// Measures the group as a whole, since shaping depends on its common text height; a height of -1
// means none was found. The blocks get text type 0.
void CDocumentAnalysisResultCreator::AddParagraphs(const CParagraphArray& paragraphs, const Rgn::CRegion& region,
                                                   const OxObj::CArray<CRectangularArea>& excludeRects) {
    const CGroupMeasures measures = MeasureParagraphs(paragraphs);
    if (measures.textHeight == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 1002);
    }
    AddParagraphTextBlocks(paragraphs, measures, 0, region, objects, *result, excludeRects);
}

// Differs from AddParagraphs in that the text type follows from the caption's side, the error
// number comes from the caller and no rectangles are excluded.
void CDocumentAnalysisResultCreator::AddCaptionParagraphs(const CParagraphArray& paragraphs, const Rgn::CRegion& region,
                                                          int code, int missingHeightLine) {
    const CGroupMeasures measures = MeasureParagraphs(paragraphs);
    if (measures.textHeight == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, missingHeightLine);
    }
    AddParagraphTextBlocks(paragraphs, measures, GetCaptionTextType(code), region, objects, *result);
}

// The captions and the body all receive the same region; nothing here cuts one out of the other's
// area. addBody is a member of this class and is called on this same object, so its blocks land in
// the same result between the captions.
void CDocumentAnalysisResultCreator::AddCaptionedBody(
        const CCaptionParagraphs& captions, const Rgn::CRegion& region, int missingHeightLine,
        void (CDocumentAnalysisResultCreator::*addBody)(const CDocumentModelObject*, const Rgn::CRegion&),
        const CDocumentModelObject* body) {
    // Reading order: header, left caption, the body, right caption, footer.
    if (!captions.HeaderParagraphs.IsEmpty()) {
        AddCaptionParagraphs(captions.HeaderParagraphs, region, CP_Header, missingHeightLine);
    }
    if (!captions.LeftCaptions.IsEmpty()) {
        AddCaptionParagraphs(captions.LeftCaptions, region, CP_Left, missingHeightLine);
    }
    (this->*addBody)(body, region);
    if (!captions.RightCaptions.IsEmpty()) {
        AddCaptionParagraphs(captions.RightCaptions, region, CP_Right, missingHeightLine);
    }
    if (!captions.FooterParagraphs.IsEmpty()) {
        AddCaptionParagraphs(captions.FooterParagraphs, region, CP_Footer, missingHeightLine);
    }
}

// The header lines, the body and the footer lines are added in that order, and an empty header or
// footer is skipped because AddContentsLines treats an empty list as an error.
void CDocumentAnalysisResultCreator::AddTableOfContents(const CTableOfContentsDocumentModelObject& contents,
                                                        const Rgn::CRegion& region) {
    if (!contents.HeaderLines().IsEmpty()) {
        AddContentsLines(contents.HeaderLines(), region);
    }
    AddContentsBody(contents, region, objects, *result);
    if (!contents.FooterLines().IsEmpty()) {
        AddContentsLines(contents.FooterLines(), region);
    }
}

void CDocumentAnalysisResultCreator::AddContentsLines(const OxObj::CArray<CLineDocumentModelObject*>& lines,
                                                      const Rgn::CRegion& region) {
    // Checked first because CommonInvertedBit reads the first line without a test of its own.
    if (lines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1176);
    }
    const CGroupMeasures measures = MeasureLines(lines);
    if (measures.textHeight == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 1181);
    }
    const bool inverted = CommonInvertedBit(lines, 1193);
    // An array of line pointers does not convert to an array of base class pointers, though each
    // pointer does, so the list is copied element by element.
    OxObj::CArray<CDocumentModelObject*> lineObjects;
    for (CLineDocumentModelObject* line : lines) {
        lineObjects.Add(line);
    }
    AddTextBlocksForRegion(
            FormTextRegion(measures.rect, lineObjects, {}, {}, region, Resolution(), measures.textHeight), 1, inverted,
            *result);
}

// Measures and shapes the title's lines like contents lines, but builds the block itself so that
// exactly one comes out and it can carry the title's quality.
void CDocumentAnalysisResultCreator::AddRunningTitle(const CRunningTitleDocumentModelObject& title,
                                                     const Rgn::CRegion& region) {
    const OxObj::CArray<CLineDocumentModelObject*>& lines = title.Lines();
    const CGroupMeasures measures = MeasureLines(lines);
    if (measures.textHeight == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 948);
    }
    const bool inverted = CommonInvertedBit(lines, 960);
    OxObj::CArray<CDocumentModelObject*> lineObjects;
    for (CLineDocumentModelObject* line : lines) {
        lineObjects.Add(line);
    }
    const Rgn::CRegion formed =
            FormTextRegion(measures.rect, lineObjects, {}, {}, region, Resolution(), measures.textHeight);
    // A running title is one block, whatever chains its short form has.
    OxObj::CArray<CShortRegion> chains;
    GetBlockChains(formed, false, chains);
    Rgn::CRegion blockRegion;
    // Only the first chain gives the block its region; further chains add nothing to the result.
    chains[0].ToRegion(blockRegion);
    CFoundTextBlock* block = new CFoundTextBlock(blockRegion, 5, inverted, false);
    block->SetQuality(title.SecondaryQuality());
    result->AddBlock(block);
}

// Settles the structure first, then works out how far each side may grow, and finally fills a
// block with borders, separators and cells.
void CDocumentAnalysisResultCreator::AddTableStructure(const CDocumentModelObject* object, const Rgn::CRegion& region) {
    const CTableDocumentModelObject& table = static_cast<const CTableDocumentModelObject&>(*object);
    OxObj::CPtr<CTableModelStructure> structure = table.GetTable();
    if (structure.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1071);
    }
    if ((structure->GetFlags() & CTableModelStructure::AnalyzeAgainFlag) != 0) {
        // A null answer means the new analysis gave no structure, and the first one stays in use.
        OxObj::CPtr<CTableModelStructure> again = structure->AnalyzeAgain(objects);
        if (!again.IsNull()) {
            structure = again;
        }
    }
    // A side the table closes with a ruled border keeps the table's own edge; the
    // others may reach to the region's edge.
    const CRectangularArea structureRect = structure->GetRect();
    // Starts from the region's bounds and pulls in the sides that have a positioned border. With a
    // region of 0 to 1000, a table of 100 to 900, a positioned left border and a margin of 10
    // pixels, the block runs from 100 to 910.
    OxObj::CRect blockRect = region.GetBoundingRect();
    auto keepsOwnSide = [&](TTableBorderSide side) {
        const CSplitPoint* border = structure->GetBorder(side);
        // A missing border, or one without any position flag, leaves the side open to growth.
        return border != nullptr && (border->Flags & CSplitPoint::PositionFlagsMask) != 0;
    };
    if (keepsOwnSide(TBS_Left)) {
        blockRect.left = structureRect.left;
    }
    if (keepsOwnSide(TBS_Top)) {
        blockRect.top = structureRect.top;
    }
    if (keepsOwnSide(TBS_Right)) {
        blockRect.right = structureRect.right;
    }
    if (keepsOwnSide(TBS_Bottom)) {
        blockRect.bottom = structureRect.bottom;
    }
    // The region's own shape is kept in the clip, but the bounding rectangle taken below can still
    // cover corners that lie outside a region that is not rectangular.
    Rgn::CRegion clip(region);
    clip.Combine(Rgn::CRegion(blockRect), Rgn::IntersectRuns);
    const OxObj::CRect grown =
            GrowRegionWithin(RegionOf(structureRect), clip, Resolution(), GetBlockMargin(tableMarginIndex))
                    .GetBoundingRect();
    if (grown.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 793);
    }
    CFoundTableBlock* block = new CFoundTableBlock(ToRect16(grown));
    // Holds the block while it is being filled, so that an error raised by a later step does not
    // leak it.
    OxObj::CPtr<CFoundBlock> owner(block);
    block->SetBorders(structure->GetBorder(TBS_Left), structure->GetBorder(TBS_Top), structure->GetBorder(TBS_Right),
                      structure->GetBorder(TBS_Bottom));
    // The separators go in before the cells because the cells are given in terms of them, and the
    // grid is built after the last cell.
    block->SetHorizontalSeparators(structure->GetHorizontalSplitPoints());
    block->SetVerticalSeparators(structure->GetVerticalSplitPoints());
    OxObj::CArray<CTableModelCell> cells;
    structure->GetCells(cells);
    for (const CTableModelCell& cell : cells) {
        const CRectangularArea& content = cell.ContentRect;
        block->AddCellBySeparators(ToRect16(content.ToRect()), cell.Left, cell.Top, cell.Right, cell.Bottom);
    }
    block->BuildGrid();
    result->AddBlock(block);
}

void CDocumentAnalysisResultCreator::AddPictureBody(const CDocumentModelObject* object, const Rgn::CRegion& region) {
    const CPictureDocumentModelObject& picture = static_cast<const CPictureDocumentModelObject&>(*object);
    // No margin: the picture keeps its own area, even beyond the region.
    const Rgn::CRegion area =
            GrowRegionWithin(picture.Region(), region, Resolution(), GetBlockMargin(pictureMarginIndex));
    OxObj::CArray<CShortRegion> chains;
    GetBlockChains(area, true, chains);
    // Each chain becomes a block of its own, so a picture area in several pieces gives several
    // picture blocks.
    for (const CShortRegion& chain : chains) {
        Rgn::CRegion blockRegion;
        chain.ToRegion(blockRegion);
        result->AddBlock(new CFoundPictureBlock(blockRegion));
    }
    // The lines found inside the picture follow its blocks as text of type 7, never inverted. Each
    // uses its own rectangle, without clipping to the region.
    for (const CLineDocumentModelObject* line : picture.InnerLines()) {
        AddTextBlocksForRegion(RegionOf(*line), 7, false, *result);
    }
}

void CDocumentAnalysisResultCreator::AddBarcodeBody(const CDocumentModelObject* object, const Rgn::CRegion& region) {
    const CBarcodeDocumentModelObject& barcode = static_cast<const CBarcodeDocumentModelObject&>(*object);
    // A barcode block is a plain rectangle, so the grown region is reduced to its bounds.
    const OxObj::CRect rect =
            GrowRegionWithin(RegionOf(barcode.BarcodeRect()), region, Resolution(), GetBlockMargin(barcodeMarginIndex))
                    .GetBoundingRect();
    if (rect.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 837);
    }
    CFoundBarcodeBlock* block = new CFoundBarcodeBlock(ToRect16(rect));
    block->SetBarcodeText(barcode.Barcode()->GetBarcodeText());
    result->AddBlock(block);
}
