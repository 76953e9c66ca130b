#include "Frame/Analysis/LayoutWriter.h"

#include "Frame/Analysis/LightPictures.h"
#include "Frame/Analysis/PictureTones.h"

#include "OxObj/Archive.h"
#include "Page/Images/PictureEdges.h"
#include "Page/Images/Rotation.h"
#include "Page/Results/FoundBarcodeBlock.h"
#include "Page/Results/OperationHelpers.h"
#include "Stages/Recognition/RecognizedTextTools.h"
#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"

namespace {

template <class TInterface>
OxObj::CPtr<TInterface> CreateHostBlock(const WCHAR* name) {
    OxObj::CPtr<TInterface> block = OxObj::CreateObject<TInterface>(name);
    if (block.IsNull()) {
        OX_INTERNAL_ERROR_AT("LayoutWriter", 120);
        OxObj::ThrowUserException();
    }
    return block;
}

OxObj::CPtr<ILABlock> AsBlock(OxObj::IObject* object) {
    OxObj::CPtr<ILABlock> block = OxObj::CastObject<ILABlock>(object);
    if (block.IsNull()) {
        OX_INTERNAL_ERROR_AT("LayoutWriter", 130);
        OxObj::ThrowUserException();
    }
    return block;
}

// True when the session's page flags ask for the legacy analysis only.
bool IsLegacyAnalysisOnly() {
    CLASession* session = GetCurrentSession();
    OxObj::IObject* flags = session != nullptr ? session->GetParameter(0) : nullptr;
    IBinaryAttributes* attributes = dynamic_cast<IBinaryAttributes*>(flags);
    return attributes != nullptr && (attributes->GetAttributes() & 0x20) != 0;
}

bool LayoutHoldsBlock(IPageLayout* layout, ILABlock* block) { return layout->GetBlocks()->IndexOf(block) != -1; }

// Pictures on a page never lie over each other: a picture block that covers
// this share (in 1/10) of a smaller one is the same picture found apart (by
// the page model and again in a section of it, or as two halves of one
// photograph), and the two become one.
const std::int64_t joinedPictureTenths = 1;
// A text block lying for this share (in 1/10) inside a picture is the
// picture's own marks read as text.
const std::int64_t textInPictureTenths = 9;
// A text block's part beside a picture narrower than this (in 1/100 inch)
// holds no word.
const int narrowestTextHundredths = 40;
// The text type of the lines found inside a picture (its description).
const int pictureTextType = 7;

std::int64_t RectArea(const OxObj::CRect& rect) {
    return rect.IsEmpty() ? 0 : static_cast<std::int64_t>(rect.Width()) * rect.Height();
}

// A picture the analysis found on the image, enhanced (holding its raster picture) or not: both
// stand where the page image shows them and settle alike.
bool IsFoundPicture(ILABlock* block) { return dynamic_cast<ILAPictureBlock*>(block) != nullptr; }

bool ArePartsOfOnePicture(ILABlock* a, ILABlock* b) {
    const OxObj::CRect first = a->GetRegion()->GetBoundingRect();
    const OxObj::CRect second = b->GetRegion()->GetBoundingRect();
    OxObj::CRect common;
    common.Intersect(first, second);
    return RectArea(common) * 10 >= std::min(RectArea(first), RectArea(second)) * joinedPictureTenths &&
           !common.IsEmpty();
}

// A text block whose edge stands this near (in 1/100 inch) to the top or
// the foot of a grown picture lies along that edge.
const int edgeTextHundredths = 5;

// The grown picture kept off the text blocks at its top or foot that lay
// beside the found picture, left or right of it, and that the picture took
// whole growing sideways (a caption under the left half of a photograph
// found from its right half, which reaches below the photograph's foot): it
// stops short of them. The layout read them as text beside the picture;
// a block within the picture (picture above and below it), or one above or
// below the found picture that its own top or foot grew over (the pale part
// of the photograph), stays taken.
OxObj::CRect KeptOffTextBlocks(const CLABlockArray& written, int first, const OxObj::CRect& found, OxObj::CRect grown,
                               int resolution) {
    const int near = resolution * edgeTextHundredths / 100;
    for (int j = first; j < written.Size(); j++) {
        const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
        Image::IRegion* region = written[j]->GetRegion();
        if (text == nullptr || text->GetTextType() != 0 || region->GetArea() == 0) {
            continue;
        }
        const OxObj::CRect block = region->GetBoundingRect();
        const bool beside = block.right <= found.left || block.left >= found.right;
        if (!beside || region->GetAreaInRect(grown) * 10 < region->GetArea() * textInPictureTenths) {
            continue;
        }
        if (grown.bottom - block.bottom <= near && block.top > grown.top) {
            grown.bottom = block.top;
        } else if (block.top - grown.top <= near && block.bottom < grown.bottom) {
            grown.top = block.bottom;
        }
    }
    return grown;
}

// A block of body text this large against the picture (in 1/10 of its
// area) is no label of it: a column or a paragraph.
const std::int64_t bodyBlockTenths = 5;
// A body block may lose this share (in 1/10) of its area to a drawing's
// strokes: its loose edge over an axis's tick, or the chart's figures and
// the band beside them that the block took in with the column under the
// chart; a rule of the page touching the picture would take far more of the
// column beside it.
const std::int64_t drawingOverBodyTenths = 1;

// The grown picture taken on over the strokes of its drawing past its sides
// (CPictureEdges::OverDrawing: a chart's axes and curves that the analysis
// left out), unless the drawing would reach over a block of the page's body
// text: then the ink it followed is no drawing of the picture's own.
OxObj::CRect OverDrawing(const CLABlockArray& written, int first, const OxObj::CRect& grown, const CPictureEdges& edges,
                         const std::vector<Image::CRGBColor>& grounds) {
    const OxObj::CRect drawn = edges.OverDrawing(grown, grounds);
    if (drawn == grown) {
        return grown;
    }
    for (int j = first; j < written.Size(); j++) {
        const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
        Image::IRegion* region = written[j]->GetRegion();
        if (text == nullptr || text->GetTextType() != 0 || region->GetArea() * 10 < RectArea(drawn) * bodyBlockTenths) {
            continue;
        }
        const std::int64_t taken = region->GetAreaInRect(drawn) - region->GetAreaInRect(grown);
        if (taken * 10 > region->GetArea() * drawingOverBodyTenths) {
            return grown;
        }
    }
    return drawn;
}

// The picture block's region (and its picture object's) becomes the rectangle.
void SetPictureRect(ILABlock* block, const OxObj::CRect& rect) {
    block->GetRegion()->SetRect(rect);
    IPictureObject* own = dynamic_cast<ILAPictureBlock*>(block)->GetPicture();
    if (own != nullptr && own->GetRegion() != nullptr) {
        own->GetRegion()->Assign(block->GetRegion());
    }
}

// A chart's key stands this near (in 1/100 inch) to its drawing, or on it:
// beside it within its rows, or over or under it within its columns.
const int keyReachHundredths = 50;
// A key beside a drawing may stand out over its top or its foot by this
// much (in 1/100 inch): the first label of a key set at the drawing's top
// right corner rises over the frame of its plot.
const int keyOverhangHundredths = 12;
// A key covers no more than half its picture's area.
const std::int64_t keyLargestHalves = 2;

// A body text block at a picture's edge that holds swatches before its
// labels (CPictureEdges::KeySwatches) is the picture's key, as a chart sets
// one beside its drawing: it becomes the picture's own text (its
// description, never body text) and the picture grows over it.
void TakePictureKeys(const CLABlockArray& written, int first, const CPictureEdges& edges) {
    if (!edges.CanRead()) {
        return;
    }
    const int reach = edges.Resolution() * keyReachHundredths / 100;
    const int slack = edges.Resolution() / 50;
    const int overhang = edges.Resolution() * keyOverhangHundredths / 100;
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        OxObj::CRect picture = written[i]->GetRegion()->GetBoundingRect();
        bool keyed = false;
        for (int j = first; j < written.Size(); j++) {
            auto* text = dynamic_cast<ILATextBlock*>(written[j].Get());
            if (text == nullptr || text->GetTextType() != 0 || written[j]->GetRegion()->GetArea() == 0) {
                continue;
            }
            const OxObj::CRect block = written[j]->GetRegion()->GetBoundingRect();
            const int across = std::max(block.left - picture.right, picture.left - block.right);
            const int down = std::max(block.top - picture.bottom, picture.top - block.bottom);
            const bool beside =
                    block.top >= picture.top - overhang && block.bottom <= picture.bottom + overhang && across <= reach;
            const bool overOrUnder =
                    block.left >= picture.left - slack && block.right <= picture.right + slack && down <= reach;
            // A key is small beside its drawing: a column of body text under a
            // photograph is no key, whatever mark at a line's start reads as a swatch.
            std::vector<OxObj::CRect> swatches;
            if ((!beside && !overOrUnder) || RectArea(block) * keyLargestHalves > RectArea(picture) ||
                edges.KeySwatches(block, &swatches) == 0) {
                continue;
            }
            text->SetTextType(pictureTextType);
            // The swatches are no letters: read with the labels they turn
            // into junk words of the description ("Hi wool", "MH oil").
            for (const OxObj::CRect& swatch : swatches) {
                written[j]->GetRegion()->SubtractRect(OxObj::CRect(swatch.left - slack, swatch.top - slack,
                                                                   swatch.right + slack, swatch.bottom + slack));
            }
            picture.Union(picture, block);
            for (const OxObj::CRect& swatch : swatches) {
                picture.Union(picture, swatch);
            }
            SetPictureRect(written[i].Get(), picture);
            keyed = true;
        }
        // The lines of the key that the body text took in are no body text either.
        for (int j = first; keyed && j < written.Size(); j++) {
            const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
            if (text != nullptr && text->GetTextType() == 0) {
                written[j]->GetRegion()->SubtractRect(picture);
            }
        }
    }
}

// Whether the picture reaches into the text block so far that what it leaves
// of it, beside it within its rows, is narrower than a word (`narrowest`
// pixels) on either side: the picture's own edge (a chart's axis title beside
// its scale, the slivers of the figures its side runs through), no text of the
// page's body.
bool LeavesSliverBeside(const OxObj::CRect& block, const OxObj::CRect& picture, int narrowest) {
    return block.top >= picture.top && block.bottom <= picture.bottom && picture.left - block.left < narrowest &&
           block.right - picture.right < narrowest;
}

// A chart's label set around its drawing (a pie's slice names outside the
// slices) stands this near (in 1/100 inch) to the drawing, or on its edge.
const int labelReachHundredths = 15;
// A label is one line of small print, a word or two: no higher or wider than
// this (in 1/100 inch).
const int labelHighestHundredths = 20;
const int labelWidestHundredths = 100;
// A chart sets at least this many labels around it (blocks of their own, or
// words its sides run through); one or two short lines by a picture are more
// likely its caption or its credit.
const int labelsAroundLeast = 3;
// A label's block holds no more than this many lines.
const int labelLinesMost = 3;
// The letters of a label stand no farther apart than this (in 1/100 inch).
const int labelGapHundredths = 5;

// The body text blocks at a picture's edge that are labels set around its
// drawing (see labelReachHundredths), when there are enough of them to be a
// chart's: they become the picture's own text (its description, never body
// text) and the picture grows over them, so that its image holds them whole.
void TakePictureLabels(const CLABlockArray& written, int first, const CPictureEdges& edges) {
    const int resolution = edges.Resolution();
    const int reach = resolution * labelReachHundredths / 100;
    const int highest = resolution * labelHighestHundredths / 100;
    const int widest = resolution * labelWidestHundredths / 100;
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        OxObj::CRect picture = written[i]->GetRegion()->GetBoundingRect();
        std::vector<int> labels;
        for (int j = first; j < written.Size(); j++) {
            const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
            if (text == nullptr || text->GetTextType() != 0 || written[j]->GetRegion()->GetArea() == 0) {
                continue;
            }
            const OxObj::CRect block = written[j]->GetRegion()->GetBoundingRect();
            const int across = std::max(block.left - picture.right, picture.left - block.right);
            const int down = std::max(block.top - picture.bottom, picture.top - block.bottom);
            if (block.Height() <= highest && block.Width() <= widest && across <= reach && down <= reach &&
                !(block.left >= picture.left && block.right <= picture.right && block.top >= picture.top &&
                  block.bottom <= picture.bottom)) {
                labels.push_back(j);
            }
        }
        // A label the drawing's side runs through counts too.
        const int gap = resolution * labelGapHundredths / 100;
        const OxObj::CRect cut = edges.OverCutWords(picture, gap, widest);
        const size_t cutSides = (cut.left < picture.left ? 1 : 0) + (cut.right > picture.right ? 1 : 0);
        if (labels.size() + cutSides < static_cast<size_t>(labelsAroundLeast)) {
            continue;
        }
        for (const int j : labels) {
            dynamic_cast<ILATextBlock*>(written[j].Get())->SetTextType(pictureTextType);
            picture.Union(picture, written[j]->GetRegion()->GetBoundingRect());
        }
        // The chart's labels the drawing's edge runs through are its too,
        // whole: a label's block (a slice's name over its share, a few short
        // lines) that the picture so reaches into joins it, not a sliver of it;
        // so does a block of which the picture leaves only a sliver beside it.
        picture = edges.OverCutWords(picture, gap, widest);
        const int narrowest = resolution * narrowestTextHundredths / 100;
        for (bool grew = true; grew;) {
            grew = false;
            for (int j = first; j < written.Size(); j++) {
                auto* text = dynamic_cast<ILATextBlock*>(written[j].Get());
                if (text == nullptr || text->GetTextType() != 0 || written[j]->GetRegion()->GetArea() == 0) {
                    continue;
                }
                const OxObj::CRect block = written[j]->GetRegion()->GetBoundingRect();
                OxObj::CRect common;
                if (common.Intersect(block, picture) && common != block &&
                    ((block.Width() <= widest && block.Height() <= labelLinesMost * highest) ||
                     LeavesSliverBeside(block, picture, narrowest))) {
                    text->SetTextType(pictureTextType);
                    picture.Union(picture, block);
                    grew = true;
                }
            }
        }
        SetPictureRect(written[i].Get(), picture);
        // What of the body text the grown picture covers is no body text either.
        for (int j = first; j < written.Size(); j++) {
            const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
            if (text != nullptr && text->GetTextType() == 0) {
                written[j]->GetRegion()->SubtractRect(picture);
            }
        }
    }
}

// A chart's frame stands this far (in 1/100 inch) from its drawing at most:
// the room of its scales' figures and titles.
const int frameReachHundredths = 60;

// Whether a text block of the page (body text or a caption, not a picture's
// own text) lies inside frame and beside, over or under the picture it
// frames, not on it.
bool HoldsTextBesidePicture(const CLABlockArray& written, int first, const OxObj::CRect& frame,
                            const OxObj::CRect& picture) {
    for (int j = first; j < written.Size(); j++) {
        const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
        Image::IRegion* region = written[j]->GetRegion();
        if (text == nullptr || text->GetTextType() == pictureTextType || region->GetArea() == 0) {
            continue;
        }
        const OxObj::CRect block = region->GetBoundingRect();
        if (block.left >= frame.left && block.right <= frame.right && block.top >= frame.top &&
            block.bottom <= frame.bottom && region->GetAreaInRect(picture) * 10 < region->GetArea()) {
            return true;
        }
    }
    return false;
}

// The picture in a frame of rules takes the frame and what it holds: the
// body text blocks inside the frame (a chart's scales, their titles, its
// key) become the picture's own text (its description, never body text).
// A photograph (its tones all over it) has no scales: the text a box holds
// beside or under it is its caption, and the picture keeps the photograph's
// own edges; with no text in it, a frame round a photograph is the
// photograph's own.
void TakeFramedLabels(const CLABlockArray& written, int first, const CPictureEdges& edges) {
    const int reach = edges.Resolution() * frameReachHundredths / 100;
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        const OxObj::CRect picture = written[i]->GetRegion()->GetBoundingRect();
        const OxObj::CRect frame = edges.FrameAround(picture, reach);
        if (frame == picture ||
            (HoldsTextBesidePicture(written, first, frame, picture) && edges.IsToneAllOver(picture))) {
            continue;
        }
        for (int j = first; j < written.Size(); j++) {
            auto* text = dynamic_cast<ILATextBlock*>(written[j].Get());
            if (text == nullptr || text->GetTextType() != 0 || written[j]->GetRegion()->GetArea() == 0) {
                continue;
            }
            const OxObj::CRect block = written[j]->GetRegion()->GetBoundingRect();
            if (block.left >= frame.left && block.right <= frame.right && block.top >= frame.top &&
                block.bottom <= frame.bottom) {
                text->SetTextType(pictureTextType);
            }
        }
        SetPictureRect(written[i].Get(), frame);
        for (int j = first; j < written.Size(); j++) {
            const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
            if (text != nullptr && text->GetTextType() == 0) {
                written[j]->GetRegion()->SubtractRect(frame);
            }
        }
    }
}

// The part of a text block (block, page pixels) that a picture over it takes
// out of it: the picture, and beside it, within its rows, what it leaves of
// the block when that is narrower than a word (`narrowest` pixels).
OxObj::CRect CutOfBlock(const OxObj::CRect& block, const OxObj::CRect& picture, int narrowest) {
    OxObj::CRect cut = picture;
    if (block.left < picture.right && picture.left < block.right && block.top < picture.bottom &&
        picture.top < block.bottom) {
        cut.left = picture.left - block.left < narrowest ? std::min(block.left, picture.left) : picture.left;
        cut.right = block.right - picture.right < narrowest ? std::max(block.right, picture.right) : picture.right;
    }
    return cut;
}

// Takes the rectangle (page pixels) out of the text block's region and, where
// the block was read before its pictures were settled (the tree holds its
// recognised text), the words that lie mostly inside it out of the block's
// text: a picture's part read with the block is no text of the block.
void CutTextBlock(ILABlock* block, const OxObj::CRect& cut, CTextTree* tree) {
    block->GetRegion()->SubtractRect(cut);
    if (tree == nullptr) {
        return;
    }
    for (CLeafTree* child = tree->First(); child != nullptr; child = child->Next()) {
        auto* text = dynamic_cast<CLATextBlock*>(child);
        if (text != nullptr && text->GetHostBlock() != nullptr && text->GetHostBlock() == block &&
            text->GetRecognizedText() != nullptr) {
            IRecognizerText* recognized = text->GetRecognizedText();
            const bool read = recognized->GetLineCount() > 0;
            RemoveRecognizedTextWithin(recognized, cut);
            if (read && recognized->GetLineCount() == 0) {
                recognized->SetState(2); // read, and nothing of it is text
            }
        }
    }
}

// A text block reaching over a picture's edge by less than this (in 1/100
// inch) keeps its rows there: the tails of its letters touching the picture.
const int letterTailHundredths = 5;
// A picture runs across a text block when it spans this share (in 1/10) of
// the block's width at least: a narrow block beside a chart (its axis title
// set upright) that the chart's side reaches into is no block under it.
const int acrossBlockTenths = 9;

// Whether the picture runs across the text block (but for what it leaves
// beside it narrower than a word, `narrowest` pixels) and over one of its
// ends by `least` pixels at least, the block going on past the picture's
// other side: the reading began the block on the picture's light edge (a
// screened photograph's sparse dots read as lines of letters) and ran it on
// into the caption or the text beyond.
bool CrossesEndOfBlock(const OxObj::CRect& block, const OxObj::CRect& picture, int narrowest, int least) {
    const int spanned = std::min(block.right, picture.right) - std::max(block.left, picture.left);
    const bool across = picture.left - block.left < narrowest && block.right - picture.right < narrowest &&
                        10 * spanned >= acrossBlockTenths * block.Width();
    const bool overTop =
            block.top >= picture.top && picture.bottom - block.top >= least && block.bottom > picture.bottom;
    const bool overFoot =
            block.bottom <= picture.bottom && block.bottom - picture.top >= least && block.top < picture.top;
    return across && (overTop || overFoot);
}

// Deletes the direct children of the tree whose host block left the layout.
void PruneTextTree(IPageLayout* layout, CTextTree* tree) {
    if (tree == nullptr) {
        return;
    }
    CLeafTree* child = tree->First();
    while (child != nullptr) {
        CLeafTree* next = child->Next();
        ILABlock* host = nullptr;
        if (auto* text = dynamic_cast<CLATextBlock*>(child)) {
            host = text->GetHostBlock();
        } else if (auto* table = dynamic_cast<CLATextTable*>(child)) {
            host = table->GetHostTable();
        }
        if (host != nullptr && !LayoutHoldsBlock(layout, host)) {
            child->Delete();
        }
        child = next;
    }
}

// Whether the body text block, as written on the page, lies on a
// photograph all over (CPictureEdges::IsPictureAllOver): the layout read a
// piece of a picture as text. Text set on a flat tinted ground as dark as
// ink (CPictureEdges::GroundUnder) is text all the same.
bool IsPieceOfPicture(const CFoundTextBlock& found, ILABlock* host, const CPictureEdges& edges) {
    return edges.CanRead() && found.GetTextType() == 0 && !found.IsInverted() && host != nullptr &&
           host->GetRegion()->GetArea() > 0 && edges.IsPictureAllOver(host->GetRegion()->GetBoundingRect()) &&
           !edges.GroundUnder(host->GetRegion()->GetBoundingRect()).has_value();
}

// Deletes the tree's text node made from the found block.
void DetachFromTextTree(CTextTree* tree, const CFoundBlock& found) {
    if (tree == nullptr) {
        return;
    }
    CLeafTree* child = tree->First();
    while (child != nullptr) {
        CLeafTree* next = child->Next();
        if (auto* text = dynamic_cast<CLATextBlock*>(child); text != nullptr && text->GetFoundBlock() == &found) {
            child->Delete();
        }
        child = next;
    }
}

// Hands the new host block to the tree node made from the found block.
void AttachToTextTree(CTextTree* tree, const CFoundBlock& found, ILABlock* host) {
    if (tree == nullptr) {
        return;
    }
    for (CLeafTree* child = tree->First(); child != nullptr; child = child->Next()) {
        if (auto* text = dynamic_cast<CLATextBlock*>(child)) {
            if (text->GetFoundBlock() == &found) {
                text->SetHostBlock(CastToLATextBlock(host).Get());
            }
        } else if (auto* table = dynamic_cast<CLATextTable*>(child)) {
            if (table->GetFoundTable() != &found) {
                continue;
            }
            OxObj::CPtr<ILATableBlock> hostTable = AsTableBlock(host);
            if (hostTable.IsNull()) {
                OX_INTERNAL_ERROR_AT("LayoutWriter", 520);
                return;
            }
            table->SetHostTable(hostTable.Get());
            for (CLeafTree* cell = table->First(); cell != nullptr; cell = cell->Next()) {
                if (auto* cellNode = dynamic_cast<CLATextTableCell*>(cell)) {
                    const OxObj::CRect& grid = cellNode->GetGridRect();
                    cellNode->SetHostCell(hostTable->GetCells()->FindAt(grid.left, grid.top));
                }
            }
        }
    }
}

} // namespace

CLayoutWriter::CLayoutWriter(IPageLayout* layout, const CImagesAndObjectsStore& store)
    : layout(layout), store(store), factor(store.GetReductionFactor()) {}

OxObj::CPoint CLayoutWriter::PointToPage(int x, int y) const {
    OxObj::CPoint point(x * factor, y * factor);
    store.PointToPage(point);
    return point;
}

int CLayoutWriter::RemoveReplacedBlocks(CLABlockArray& written, CTextTree* tree, Image::IRegion* area) {
    CCallerMemoryScope callerMemory;
    ILABlockList* blocks = layout->GetBlocks();
    int position = -1;
    if (area == nullptr) {
        blocks->RemoveAll();
    } else {
        std::int64_t largestArea = 0;
        for (int i = blocks->GetCount() - 1; i >= 0; i--) {
            ILABlock* block = blocks->GetItem(i);
            if (!area->Contains(block->GetRegion())) {
                continue;
            }
            const std::int64_t blockArea = block->GetRegion()->GetArea();
            if (blockArea > largestArea) {
                position = i;
                largestArea = blockArea;
            } else if (position != -1) {
                // The removal of a block below the held one shifts it down.
                position--;
            }
            blocks->RemoveAt(i);
        }
    }
    for (int i = written.Size() - 1; i >= 0; i--) {
        if (!LayoutHoldsBlock(layout, written[i].Get())) {
            written.DeleteAt(i);
        }
    }
    PruneTextTree(layout, tree);
    return position != -1 ? position : blocks->GetCount();
}

void CLayoutWriter::Write(const CDocumentAnalysisResult& result, IPageProcessingParams* params, int& position,
                          CTextTree* tree, CLABlockArray& written) {
    CCallerMemoryScope callerMemory;
    IRecognizerParams* textParams = params != nullptr ? params->GetRecognizerParams() : nullptr;
    IBarcodeParameters* barcodeParams = params != nullptr ? params->GetBarcodeParameters() : nullptr;
    const int first = written.Size();
    const CPictureEdges edges(store.Document);
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock& found = *result.GetBlock(i);
        OxObj::CPtr<ILABlock> host;
        switch (found.GetKind()) {
        case FBK_Text:
            host = WriteTextBlock(static_cast<const CFoundTextBlock&>(found), textParams);
            if (IsPieceOfPicture(static_cast<const CFoundTextBlock&>(found), host.Get(), edges)) {
                // A piece of a photograph the reading of its section took for
                // text: it is written as the picture it is, to be grown and
                // joined with the picture's other pieces below.
                DetachFromTextTree(tree, found);
                host = WritePictureBlock(CFoundPictureBlock(found.GetRegion()));
            }
            break;
        case FBK_Table:
            host = WriteTableBlock(static_cast<const CFoundTableBlock&>(found), textParams);
            break;
        case FBK_Picture:
            host = WritePictureBlock(static_cast<const CFoundPictureBlock&>(found));
            break;
        case FBK_Barcode:
            host = WriteBarcodeBlock(static_cast<const CFoundBarcodeBlock&>(found), barcodeParams);
            break;
        default:
            OX_INTERNAL_ERROR_AT("LayoutWriter", 396);
            continue;
        }
        AttachToTextTree(tree, found, host.Get());
        layout->GetBlocks()->InsertAt(position, host.Get());
        written.Add(host);
        position++;
    }
    WriteLostPictureTones(result, tree, first, position, written);
    SettlePictures(written, first, tree, position);
}

void CLayoutWriter::SettlePictures(CLABlockArray& written, int first, CTextTree* tree, int& position) {
    GrowPicturesOnPageImage(written, first, tree);
    const CPictureEdges edges(store.Document);
    int removed = 0;
    // A new picture joins one written before (of another part of the page) as well.
    for (int i = 0; i < written.Size(); i++) {
        for (int j = std::max(i + 1, first); IsFoundPicture(written[i].Get()) && j < written.Size(); j++) {
            if (!IsFoundPicture(written[j].Get()) ||
                !(ArePartsOfOnePicture(written[i].Get(), written[j].Get()) ||
                  edges.AreOnePicture(written[i]->GetRegion()->GetBoundingRect(),
                                      written[j]->GetRegion()->GetBoundingRect()))) {
                continue;
            }
            OxObj::CRect joined;
            joined.Union(written[i]->GetRegion()->GetBoundingRect(), written[j]->GetRegion()->GetBoundingRect());
            SetPictureRect(written[i].Get(), joined);
            // The picture is read where its first part was (a lost picture
            // stands before the text under it; a piece of it read as text
            // may stand after that text).
            TakePlaceOf(written[i].Get(), written[j].Get());
            RemoveWritten(written, j, position);
            removed++;
            // The larger picture may now cover one it passed over before.
            j = i;
        }
    }
    if (edges.CanRead()) {
        SplitTouchingPhotographs(written, first, position, edges);
        TakeFramedLabels(written, first, edges);
    }
    TakePictureKeys(written, first, edges);
    if (edges.CanRead()) {
        TakePictureLabels(written, first, edges);
    }
    Image::IImage* image = store.Document != nullptr ? store.Document->GetImage() : nullptr;
    const int resolution = image != nullptr ? image->GetInfo()->GetHorizontalResolution() : 0;
    const int narrowest = resolution * narrowestTextHundredths / 100;
    const int tail = resolution * letterTailHundredths / 100;
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        const OxObj::CRect picture = written[i]->GetRegion()->GetBoundingRect();
        for (int j = written.Size() - 1; j >= first; j--) {
            auto* text = dynamic_cast<ILATextBlock*>(written[j].Get());
            Image::IRegion* region = written[j]->GetRegion();
            if (text == nullptr || text->GetTextType() == pictureTextType) {
                continue;
            }
            // The rows of a block that the picture crosses at its end are the
            // picture's: the block is cut at the picture's edge.
            if (text->GetTextType() == 0 && CrossesEndOfBlock(region->GetBoundingRect(), picture, narrowest, tail)) {
                CutTextBlock(written[j].Get(), CutOfBlock(region->GetBoundingRect(), picture, narrowest), tree);
            }
            if (region->GetArea() == 0 ||
                region->GetAreaInRect(picture) * 10 >= region->GetArea() * textInPictureTenths) {
                RemoveWritten(written, j, position);
                removed++;
                i -= j < i ? 1 : 0;
            }
        }
    }
    if (removed > 0) {
        PruneTextTree(layout, tree);
    }
}

void CLayoutWriter::SplitTouchingPhotographs(CLABlockArray& written, int first, int& position,
                                             const CPictureEdges& edges) {
    const int reduction = std::max(1, factor);
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        // The black-and-white image has no white between two photographs set
        // edge to edge: they were found as one picture.
        const std::vector<OxObj::CRect> photographs = edges.PhotographsIn(written[i]->GetRegion()->GetBoundingRect());
        if (photographs.size() < 2) {
            continue;
        }
        SetPictureRect(written[i].Get(), photographs.front());
        for (size_t k = 1; k < photographs.size(); k++) {
            const OxObj::CRect& rect = photographs[k];
            OxObj::CPtr<ILABlock> host = WritePictureBlock(CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(
                    rect.left / reduction, rect.top / reduction, rect.right / reduction, rect.bottom / reduction))));
            SetPictureRect(host.Get(), rect);
            // Each photograph is read after the one before it.
            const int at = layout->GetBlocks()->IndexOf(written[i].Get());
            layout->GetBlocks()->InsertAt(at + 1, host.Get());
            position += at != -1 && at < position ? 1 : 0;
            i++;
            written.InsertAt(i, host);
        }
    }
}

void CLayoutWriter::WriteLostPictureTones(const CDocumentAnalysisResult& result, CTextTree* tree, int first,
                                          int& position, CLABlockArray& written) {
    if (store.ExtractedObjects.IsNull()) {
        return;
    }
    OxObj::CArray<const CFoundBlock*> blocks;
    for (int i = 0; i < result.GetBlockCount(); i++) {
        blocks.Add(result.GetBlock(i));
    }
    const CPictureTones tones(*store.ExtractedObjects);
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost = tones.LostPictures(blocks);
    std::vector<CRectangularArea> photographs;
    const std::vector<CRectangularArea> zones = LightPictureZones(&photographs);
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : tones.LostLightPictures(zones, blocks, lost, photographs)) {
        lost.Add(picture);
    }
    const OxObj::CRect region = store.Region.GetBoundingRect();
    const int reduction = std::max(1, factor);
    const CRectangularArea page(region.left / reduction, region.top / reduction, region.right / reduction,
                                region.bottom / reduction);
    // The legacy analysis alone gives no pictures of ink that no block holds.
    for (const OxObj::CPtr<CFoundPictureBlock>& picture :
         tones.LostInkPictures(blocks, lost, page, !IsLegacyAnalysisOnly())) {
        lost.Add(picture);
    }
    // The page's own images against every picture so far, those of the
    // page's other parts written before too, and every table: a photograph
    // read as a table is exported as the picture it is. The legacy analysis
    // alone gives no pictures.
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> known = lost;
    for (int i = 0; i < written.Size() && !IsLegacyAnalysisOnly(); i++) {
        if (IsFoundPicture(written[i].Get()) || dynamic_cast<ILATableBlock*>(written[i].Get()) != nullptr) {
            const OxObj::CRect rect = written[i]->GetRegion()->GetBoundingRect();
            known.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(OxObj::CRect(
                    rect.left / reduction, rect.top / reduction, rect.right / reduction, rect.bottom / reduction)))));
        }
    }
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : tones.LostOwnRasters(blocks, known)) {
        if (!IsLegacyAnalysisOnly()) {
            lost.Add(picture);
        }
    }
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : lost) {
        OxObj::CPtr<ILABlock> host = WritePictureBlock(*picture);
        AttachToTextTree(tree, *picture, host.Get());
        // The picture is read before the first block that starts below its top in
        // its columns (the text under it, its caption), as a page's reading found it.
        const OxObj::CRect rect = host->GetRegion()->GetBoundingRect();
        int at = position;
        for (int i = first; i < written.Size(); i++) {
            const OxObj::CRect block = written[i]->GetRegion()->GetBoundingRect();
            const int index = layout->GetBlocks()->IndexOf(written[i].Get());
            if (block.top >= rect.top && block.left < rect.right && rect.left < block.right && index != -1) {
                at = index;
                break;
            }
        }
        layout->GetBlocks()->InsertAt(at, host.Get());
        written.Add(host);
        position++;
    }
}

std::vector<CRectangularArea> CLayoutWriter::LightPictureZones(std::vector<CRectangularArea>* photographs) const {
    std::vector<CRectangularArea> zones;
    Image::IImageDocument* document = store.GetImageDocument();
    Image::IImage* image = document != nullptr ? document->GetImage() : nullptr;
    if (image == nullptr || store.IsInverted || store.Region.IsEmpty()) {
        return zones;
    }
    const CLightPictures light(document->GetColorImage(), image->GetInfo()->GetWidth(),
                               image->GetInfo()->GetHorizontalResolution());
    const int reduction = std::max(1, factor);
    std::vector<OxObj::CRect> pale;
    const auto reduced = [&](const OxObj::CRect& rect) {
        return CRectangularArea(rect.left / reduction, rect.top / reduction, rect.right / reduction,
                                rect.bottom / reduction);
    };
    for (const OxObj::CRect& rect : light.Find(store.Region.GetBoundingRect(), &pale)) {
        zones.push_back(reduced(rect));
    }
    for (const OxObj::CRect& rect : pale) {
        photographs->push_back(reduced(rect));
    }
    return zones;
}

void CLayoutWriter::RemoveWritten(CLABlockArray& written, int index, int& position) {
    const int at = layout->GetBlocks()->IndexOf(written[index].Get());
    if (at != -1) {
        layout->GetBlocks()->RemoveAt(at);
        position -= at < position ? 1 : 0;
    }
    written.DeleteAt(index);
}

void CLayoutWriter::TakePlaceOf(ILABlock* block, ILABlock* other) {
    ILABlockList* blocks = layout->GetBlocks();
    const int at = blocks->IndexOf(block);
    const int place = blocks->IndexOf(other);
    if (at == -1 || place == -1 || place > at) {
        return;
    }
    const OxObj::CPtr<ILABlock> kept(block);
    blocks->RemoveAt(at);
    blocks->InsertAt(place, block);
}

namespace {

// The tinted grounds (CPictureEdges::GroundUnder) of the page's body text
// blocks, by their index in written (none for a block on white paper). A
// block within a picture found (the picture's own marks read as text)
// stands on the picture, not on a ground.
std::vector<std::optional<Image::CRGBColor>> TextGrounds(const CLABlockArray& written, int first,
                                                         const CPictureEdges& edges) {
    std::vector<std::optional<Image::CRGBColor>> grounds(static_cast<size_t>(written.Size()));
    const auto inPicture = [&written](Image::IRegion* region) {
        for (int i = 0; i < written.Size(); i++) {
            if (IsFoundPicture(written[i].Get()) &&
                region->GetAreaInRect(written[i]->GetRegion()->GetBoundingRect()) * 10 >= region->GetArea()) {
                return true;
            }
        }
        return false;
    };
    for (int j = first; j < written.Size(); j++) {
        const auto* text = dynamic_cast<const ILATextBlock*>(written[j].Get());
        if (text != nullptr && text->GetTextType() == 0 && written[j]->GetRegion()->GetArea() > 0 &&
            !inPicture(written[j]->GetRegion())) {
            grounds[static_cast<size_t>(j)] = edges.GroundUnder(written[j]->GetRegion()->GetBoundingRect());
        }
    }
    // A ground that is the page's own paper (a dim or tinted sheet) is no band
    // or box of tint on it: a photograph's tones like the paper's are the
    // photograph's.
    for (std::optional<Image::CRGBColor>& ground : grounds) {
        if (ground.has_value() && edges.IsPagePaper(*ground)) {
            ground.reset();
        }
    }
    return grounds;
}

// The grounds of the text blocks that lie outside the found picture: a
// photograph set on a band or a box of tint that holds text grows over its
// own tones, never over the ground that the text stands on.
std::vector<Image::CRGBColor> GroundsBeside(const CLABlockArray& written,
                                            const std::vector<std::optional<Image::CRGBColor>>& textGrounds,
                                            const OxObj::CRect& picture) {
    std::vector<Image::CRGBColor> grounds;
    for (size_t j = 0; j < textGrounds.size(); j++) {
        Image::IRegion* region = written[static_cast<int>(j)]->GetRegion();
        if (textGrounds[j].has_value() && region->GetAreaInRect(picture) * 10 < region->GetArea()) {
            grounds.push_back(*textGrounds[j]);
        }
    }
    return grounds;
}

} // namespace

void CLayoutWriter::GrowPicturesOnPageImage(CLABlockArray& written, int first, CTextTree* tree) {
    const CPictureEdges edges(store.Document);
    if (!edges.CanRead()) {
        return;
    }
    const std::vector<std::optional<Image::CRGBColor>> textGrounds = TextGrounds(written, first, edges);
    for (int i = first; i < written.Size(); i++) {
        if (!IsFoundPicture(written[i].Get())) {
            continue;
        }
        const OxObj::CRect rect = written[i]->GetRegion()->GetBoundingRect();
        const std::vector<Image::CRGBColor> grounds = GroundsBeside(written, textGrounds, rect);
        const OxObj::CRect grown = OverDrawing(
                written, first, KeptOffTextBlocks(written, first, rect, edges.Grown(rect, grounds), edges.Resolution()),
                edges, grounds);
        if (grown == rect) {
            continue;
        }
        SetPictureRect(written[i].Get(), grown);
        // The strip the picture takes back is no text of the page's body; nor
        // is what that leaves of a text block beside the picture when it is
        // too narrow for a word: the picture's own margin.
        const int narrowest = edges.Resolution() * narrowestTextHundredths / 100;
        for (int j = first; j < written.Size(); j++) {
            auto* text = dynamic_cast<ILATextBlock*>(written[j].Get());
            if (text == nullptr || text->GetTextType() != 0) {
                continue;
            }
            CutTextBlock(written[j].Get(), CutOfBlock(written[j]->GetRegion()->GetBoundingRect(), grown, narrowest),
                         tree);
        }
    }
}

void CLayoutWriter::SetBlockRegion(ILABlock* hostBlock, const CFoundBlock& block) {
    Rgn::CRegion region = block.GetRegion();
    region.Scale(factor, 1, factor, 1);
    store.ConvertRegionToPage(region);
    Image::IImageDocument* document = store.Document;
    Rgn::CRegion page;
    Rgn::Intersect(page, region, Rgn::CRegion(OxObj::CRect(0, 0, document->GetWidth(), document->GetHeight())));
    OxObj::CPtr<Image::IRegion> hostRegion = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (block.GetKind() == FBK_Table) {
        hostRegion->SetRect(page.GetBoundingRect());
    } else {
        OxObj::CArray<OxObj::CRect> rects;
        page.GetRects(rects);
        hostRegion->SetRects(rects);
    }
    hostBlock->SetRegion(hostRegion.Get());
}

OxObj::CPtr<ILABlock> CLayoutWriter::WriteTextBlock(const CFoundTextBlock& block, IRecognizerParams* params) {
    OxObj::CPtr<ILATextBlock> text = CreateHostBlock<ILATextBlock>(u"LATextBlock");
    OxObj::CPtr<ILABlock> host = AsBlock(text.Get());
    SetBlockRegion(host.Get(), block);
    text->GetProperties()->SetInverted(block.IsInverted());
    text->SetTextType(block.GetTextType());
    IRecognizerParams* own = text->GetRecognizerParams();
    if (params != nullptr) {
        CopyParameterObject(params, own);
    }
    // Blocks of a legacy-only analysis keep that choice for their recognition.
    if (IsLegacyAnalysisOnly()) {
        own->ModifyAttributes(0, 0x400000);
    } else {
        own->ModifyAttributes(0x400000, 0);
    }
    return host;
}

OxObj::CPtr<ILABlock> CLayoutWriter::WriteTableBlock(const CFoundTableBlock& block, IRecognizerParams* params) {
    OxObj::CPtr<ILATableBlock> table = CreateHostBlock<ILATableBlock>(u"LATableBlock");
    OxObj::CPtr<ILABlock> host = AsBlock(table.Get());
    SetBlockRegion(host.Get(), block);
    const CRect16& rect = block.GetTableRect();
    // The grid lines: the table's two edges around its interior boundaries.
    // A cell's grid span counts from the left or top edge (position 0) to the
    // right or bottom edge (boundary count + 1), so the grid needs those two
    // lines beside the boundaries to hold every cell.
    OxObj::CArray<int> rows;
    rows.Add(PointToPage(rect.Left, rect.Top).y);
    for (const OxObj::CPtr<CSplitPoint>& boundary : block.GetRowBoundaries()) {
        rows.Add(PointToPage(rect.Left, boundary->Position).y);
    }
    rows.Add(PointToPage(rect.Left, rect.Bottom).y);
    OxObj::CArray<int> columns;
    columns.Add(PointToPage(rect.Left, rect.Top).x);
    for (const OxObj::CPtr<CSplitPoint>& boundary : block.GetColumnBoundaries()) {
        columns.Add(PointToPage(boundary->Position, rect.Top).x);
    }
    columns.Add(PointToPage(rect.Right, rect.Top).x);
    table->SetGrid(rows, columns);
    ITableCellList* cells = table->GetCells();
    if (params != nullptr && cells->GetCount() > 0) {
        CopyParameterObject(params, cells->GetItem(0)->GetRecognizerParams());
    }
    table->GetProperties()->SetInverted(false);
    for (int i = 0; i < block.GetCellCount(); i++) {
        const CFoundTableCell& cell = *block.GetCell(i);
        const CCellGridSpan span = block.GetCellGridSpan(cell);
        cells->AddCell(OxObj::CRect(span.Left, span.Top, span.Right, span.Bottom));
        ITableCell* hostCell = cells->FindAt(span.Left, span.Top);
        if (hostCell == nullptr) {
            OX_INTERNAL_ERROR_AT("LayoutWriter", 330);
            continue;
        }
        hostCell->GetProperties()->SetInverted(cell.IsInverted());
        hostCell->GetProperties()->SetRotation(RotationCodeFromOrientation(cell.GetOrientation()));
    }
    return host;
}

OxObj::CPtr<ILABlock> CLayoutWriter::WritePictureBlock(const CFoundPictureBlock& block) {
    OxObj::CPtr<ILAPictureBlock> picture = CreateHostBlock<ILAPictureBlock>(u"LAPictureBlock");
    OxObj::CPtr<ILABlock> host = AsBlock(picture.Get());
    SetBlockRegion(host.Get(), block);
    if (block.GetRasterPicture() != nullptr) {
        OxObj::CPtr<IPictureObject> object = OxObj::CastObject<IPictureObject>(block.GetRasterPicture());
        if (!object.IsNull()) {
            picture->SetPicture(object.Get());
            host->SetStatus(2);
        }
    }
    IPictureObject* own = picture->GetPicture();
    if (own != nullptr && own->GetRegion() != nullptr) {
        own->GetRegion()->Assign(host->GetRegion());
    }
    return host;
}

OxObj::CPtr<ILABlock> CLayoutWriter::WriteBarcodeBlock(const CFoundBarcodeBlock& block, IBarcodeParameters* params) {
    OxObj::CPtr<ILABarcodeBlock> barcode = CreateHostBlock<ILABarcodeBlock>(u"LABarcodeBlock");
    OxObj::CPtr<ILABlock> host = AsBlock(barcode.Get());
    SetBlockRegion(host.Get(), block);
    if (params != nullptr) {
        CopyParameterObject(params, barcode->GetParameters());
    }
    if (block.GetBarcodeText() != nullptr) {
        WriteBarcodeTextToBlock(block.GetBarcodeText(), host.Get());
    }
    return host;
}

void CLayoutWriter::WriteBarcodeBlocksOnly(const CDocumentAnalysisResult& result, IBarcodeParameters* params) {
    CCallerMemoryScope callerMemory;
    ILABlockList* blocks = layout->GetBlocks();
    blocks->RemoveAll();
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock& found = *result.GetBlock(i);
        if (found.GetKind() == FBK_Barcode) {
            OxObj::CPtr<ILABlock> host = WriteBarcodeBlock(static_cast<const CFoundBarcodeBlock&>(found), params);
            blocks->InsertAt(blocks->GetCount(), host.Get());
        }
    }
}

void CLayoutWriter::ReplaceBlockWithTable(int index, const CFoundTableBlock& table, int x, int y,
                                          IRecognizerParams* params) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<ILABlock> host = WriteTableBlock(table, params);
    AsTableBlock(host.Get())->SetPosition(x, y);
    ILABlockList* blocks = layout->GetBlocks();
    blocks->RemoveAt(index);
    blocks->InsertAt(index, host.Get());
}

void WriteBlocks(const CRequestAndResult& pair, CTextTree* tree, CLABlockArray& written, IPageLayout* layout) {
    if (pair.Request.IsNull() || pair.Result.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object", 245);
        return;
    }
    CLayoutWriter writer(layout, *pair.Request->GetStore());
    int position = 0;
    if (layout->GetBlocks()->GetCount() != 0) {
        Image::IRegion* area = pair.Request->GetRegion();
        position = writer.RemoveReplacedBlocks(written, tree, area->IsEmpty() ? nullptr : area);
    }
    writer.Write(*pair.Result, pair.Request->GetParams(), position, tree, written);
}
