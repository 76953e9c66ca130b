// The reading of a page as a business letter: the blocks above the body, the side
// column and the body columns, the blocks beside the body and those below it.

#include <algorithm>
#include <numeric>

#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"
#include "Stages/ResultCreation/TextBlockFormation.h"

namespace {

// Turns the finished parts of a letter hypothesis into ordered analysis results. The constructor
// takes the parts over from the generator's structure, and CreateAnalysisResult then measures the
// box around the body columns, sorts paragraphs and pictures into groups by their position against
// it, and passes everything to one result creator in reading order. The order of those calls is
// the order of the output. GetObjectsRegion reads the same parts to report the area they take up.
constexpr const char* sourceName = "BusinessLetterDocumentModelInstance";

// The indices in reading order: by top, then left; rows of vertically overlapping
// rectangles read from the left, a column of them within a row from the top.
std::vector<int> ReadingOrder(const CRectArray& rects, std::vector<int> group) {
    // Sorting by top first means that the first index not yet placed is the topmost block left, so
    // it can open the next row.
    std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
        return rects[a].top != rects[b].top ? rects[a].top < rects[b].top : rects[a].left < rects[b].left;
    });
    std::vector<int> order;
    std::vector<bool> placed(group.size(), false);
    for (size_t i = 0; i < group.size(); i++) {
        if (placed[i]) {
            continue;
        }
        const CRectangularArea& first = rects[group[i]];
        std::vector<int> row{group[i]};
        placed[i] = true;
        for (size_t j = i + 1; j < group.size(); j++) {
            const CRectangularArea& other = rects[group[j]];
            // Overlap is tested against the block that opened the row, not against the row as it
            // grows. With blocks at 0..100, 80..200 and 150..250, the second joins the first,
            // while the third misses 0..100 and opens a row of its own.
            if (!placed[j] && other.top < first.bottom && first.top < other.bottom) {
                row.push_back(group[j]);
                placed[j] = true;
            }
        }
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return rects[a].left < rects[b].left; });
        // Blocks of the row stacked one over another (a sender's name over
        // the address beside a logo) are one column of the row: read down.
        for (size_t start = 0; start < row.size();) {
            size_t end = start + 1;
            int right = rects[row[start]].right;
            // The right edge grows with each block taken in, so a chain of overlaps forms one
            // column: 0..100, 50..180 and 170..300 stay together. A block whose left equals the
            // current right edge starts a new column.
            while (end < row.size() && rects[row[end]].left < right) {
                right = std::max<int>(right, rects[row[end]].right);
                end++;
            }
            std::stable_sort(row.begin() + static_cast<std::ptrdiff_t>(start),
                             row.begin() + static_cast<std::ptrdiff_t>(end),
                             [&](int a, int b) { return rects[a].top < rects[b].top; });
            start = end;
        }
        order.insert(order.end(), row.begin(), row.end());
    }
    // Each index is placed exactly once, so a differing size would mean that a block was lost or
    // doubled.
    if (order.size() != group.size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 90);
    }
    return order;
}

// The text blocks of a paragraph set line by line: one block per line, each formed
// around its line inside the region.
CRectArray LineRects(const CParagraphDocumentModelObject& paragraph) {
    CRectArray rects;
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        rects.Add(line->Rect());
    }
    return rects;
}

// Each line goes to FormTextRegion as the sole object, which keeps neighbouring lines out of its
// block. The band height is raised to at least 1, so a line without a height still gives a
// positive size.
OxObj::CPtr<CDocumentAnalysisResult> LineBlocks(const CParagraphDocumentModelObject& paragraph,
                                                const Rgn::CRegion& region, int resolution) {
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult());
    for (CLineDocumentModelObject* line : paragraph.Lines()) {
        OxObj::CArray<CDocumentModelObject*> objects;
        objects.Add(line);
        const Rgn::CRegion formed =
                FormTextRegion(line->Rect(), objects, {}, {}, region, resolution, std::max(1, line->BandHeight()));
        AddTextBlocksForRegion(formed, 0, paragraph.IsLightOnDark(), *result);
    }
    return result;
}

} // namespace

// A paragraph qualifies when it has two or more lines and each is shorter than two thirds of the
// body width, as in an address. For a body 900 wide, a line of 599 passes (1797 < 1800) and one of
// 600 fails. One long line is enough to refuse the whole paragraph.
bool CBusinessLetterModelInstance::IsSetLineByLine(const CRectArray& lines, int bodyWidth) {
    if (lines.Size() < 2) {
        return false;
    }
    for (const CRectangularArea& line : lines) {
        if (3 * line.Width() >= 2 * bodyWidth) {
            return false;
        }
    }
    return true;
}

CBusinessLetterModelInstance::CBusinessLetterModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                                           CBusinessLetterParts& given, CQuality quality)
    : CBusinessLetterDocumentModelInstance(region, store), quality(quality) {
    given.BodyColumns.MoveTo(parts.BodyColumns);
    parts.SideColumn = std::move(given.SideColumn);
    given.AdditionalParagraphs.MoveTo(parts.AdditionalParagraphs);
    given.Pictures.MoveTo(parts.Pictures);
    given.Objects.MoveTo(parts.Objects);
    parts.ImageObjects.AddListLast(given.ImageObjects);
    // The test reads the member because the given pointer has already been moved from. The incuts
    // list gets a plain pointer, so the side column has to stay in the parts for as long as that
    // list is used.
    if (parts.SideColumn) {
        incuts.Add(parts.SideColumn.get());
    }
}

CBusinessLetterModelInstance::~CBusinessLetterModelInstance() = default;

CBusinessLetterModelInstance::CReadingGroups
CBusinessLetterModelInstance::OrderAroundBody(const CRectArray& rects, int bodyTop, int bodyBottom) {
    std::vector<int> before;
    std::vector<int> beside;
    std::vector<int> after;
    for (int i = 0; i < rects.Size(); i++) {
        if (rects[i].top < bodyTop) {
            before.push_back(i);
        } else if (rects[i].bottom > bodyBottom) {
            after.push_back(i);
        } else {
            beside.push_back(i);
        }
    }
    return {ReadingOrder(rects, before), ReadingOrder(rects, beside), ReadingOrder(rects, after)};
}

OxObj::CPtr<CDocumentAnalysisResult> CBusinessLetterModelInstance::CreateAnalysisResult() {
    CRectangularArea u;
    for (const CTextColumnDocumentModelObject* column : parts.BodyColumns) {
        u.Union(u, *column);
    }
    // The two arrays are filled in step: the groups hold indices into the rectangles, and the same
    // indices pick the objects. Any new kind of block must be added to both.
    OxObj::CArray<const CDocumentModelObject*> around;
    CRectArray rects;
    for (const CParagraphDocumentModelObject* paragraph : parts.AdditionalParagraphs) {
        around.Add(paragraph);
        rects.Add(paragraph->Rect());
    }
    for (const CPictureDocumentModelObject* picture : parts.Pictures) {
        around.Add(picture);
        rects.Add(picture->Rect());
    }
    const CReadingGroups groups = OrderAroundBody(rects, u.top, u.bottom);
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    const int resolution = GetStore()->GetExtractedObjects().ExtractionResolution();
    auto add = [&](const std::vector<int>& group) {
        for (int index : group) {
            const auto* paragraph = dynamic_cast<const CParagraphDocumentModelObject*>(around[index]);
            // The cast gives null for a picture, which is then added whole. A paragraph with a
            // drop cap is also added whole, since LineBlocks works from the lines alone.
            if (paragraph != nullptr && paragraph->DropCap() == nullptr &&
                IsSetLineByLine(LineRects(*paragraph), u.Width())) {
                creator.PassResult(LineBlocks(*paragraph, Region(), resolution));
            } else {
                creator.AddModelObject(around[index], Region());
            }
        }
    };
    const CTextColumnDocumentModelObject* side = parts.SideColumn.get();
    add(groups.Before);
    // A side column left of the body is read before the body columns, one right of it after them.
    // Touching the body's edge still counts as being outside.
    if (side != nullptr && side->right <= u.left) {
        creator.AddModelObject(side, Region());
    }
    for (const CTextColumnDocumentModelObject* column : parts.BodyColumns) {
        creator.AddModelObject(column, Region());
    }
    if (side != nullptr && side->left >= u.right) {
        creator.AddModelObject(side, Region());
    }
    add(groups.Beside);
    add(groups.After);
    return creator.GetResult();
}

Rgn::CRegion CBusinessLetterModelInstance::GetObjectsRegion() {
    Rgn::CRegion region;
    for (const CTextColumnDocumentModelObject* column : parts.BodyColumns) {
        // The union is written to a fresh region, so the running one is not overwritten while it
        // is still an operand.
        Rgn::CRegion united;
        Rgn::Unite(united, region, column->Region());
        region = united;
    }
    for (const CParagraphDocumentModelObject* paragraph : parts.AdditionalParagraphs) {
        region.AddRect(paragraph->ToRect());
    }
    for (const CPictureDocumentModelObject* picture : parts.Pictures) {
        region.AddRect(picture->ToRect());
    }
    return region;
}
