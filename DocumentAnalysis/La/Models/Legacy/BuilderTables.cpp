/*
 * Turns evenly covered paragraphs of the root block into table objects. The parts of a paragraph
 * are merged into rows, the rows decide whether it is a candidate, and candidates go to the
 * extractor as regions scaled by f over r. A table that comes back is scaled by r over f and takes
 * the objects inside it out of the root list, while paragraphs it only touches are broken into
 * parts. Those loose parts are why paragraphs are built again at the end. The sticker recognises
 * tables by the class bit 0x20000, which is set here.
 */
#include "Models/Legacy/BuilderTables.h"

#include <algorithm>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LA7TableImageObject.h"
#include "Legacy/La7Pictures/LA7TableOfContentsExtractor.h"
#include "OxObj/Exception.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/La7PagePictures/PicBuild.h"
#include "Stages/TableFinder/TableObjectExtractor.h"

namespace LA7 {

namespace {

constexpr std::uint32_t ParagraphBit = 0x40000;

// An object that is not a CImageParagraph counts as one line, so its full height serves as the
// line height.
int LineHeightOf(const COldImageObject& o) {
    const auto* paragraph = dynamic_cast<const CImageParagraph*>(&o);
    return paragraph != nullptr ? paragraph->LineHeight() : o.Height();
}

int Scaled(int value, const OxObj::rational& scale) {
    // The product is formed in 64 bits before the division, and flooring also rounds negative
    // values down: at a scale of 3/2, 101 becomes 151 and -101 becomes -152.
    return static_cast<int>(
            OxObj::rational::FloorDivide(static_cast<std::int64_t>(value) * scale.numerator, scale.denominator));
}

long long Area(const CRectangularArea& r) { return static_cast<long long>(r.Width()) * r.Height(); }

} // namespace

std::vector<CRectangularArea> MakeRows(const COldImageObject& p) {
    std::vector<CRectangularArea> rows;
    for (const CImageObject* part = p.Parts().First(); part != nullptr; part = part->Next()) {
        rows.push_back(part->Rect());
    }
    std::size_t i = 0;
    // Row i is compared with the later rows until a pass finds no more overlap. It grows only
    // after a pass, so it must be tested again: with 0-10, 8-20 and 18-30 the first pass gives
    // 0-20, and only the second reaches 18-30. Rows that merely touch, such as 0-10 and 10-20,
    // stay separate.
    while (i < rows.size()) {
        CRectangularArea accumulated;
        for (std::size_t j = i + 1; j < rows.size();) {
            if (rows[j].top < rows[i].bottom && rows[i].top < rows[j].bottom) {
                accumulated.Union(accumulated, rows[j]);
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                j++;
            }
        }
        if (!accumulated.IsEmpty()) {
            rows[i].Union(rows[i], accumulated);
        } else {
            i++;
        }
    }
    return rows;
}

bool HasEvenCoverage(const COldImageObject& p, const std::vector<CRectangularArea>& rows) {
    if (rows.size() <= 4) {
        return false;
    }
    const int width = p.Width();
    // A difference array over the paragraph's columns: each row adds its height where it starts
    // and takes it away where it ends, so the running sum below is the total row height over each
    // column. The extra entry holds the end of a row that reaches the right edge.
    std::vector<long long> coverage(static_cast<std::size_t>(std::max(width, 0)) + 1, 0);
    for (const CRectangularArea& row : rows) {
        const int from = std::max<int>(row.left, p.left) - p.left;
        const int to = std::min<int>(row.right, p.right) - p.left;
        if (from < to) {
            coverage[from] += row.Height();
            coverage[to] -= row.Height();
        }
    }
    long long running = 0;
    long long peak = 0;
    for (int x = 0; x < width; x++) {
        running += coverage[x];
        coverage[x] = running;
        peak = std::max(peak, running);
    }
    int d = 0;
    // The covered run goes from the first column with a third of the peak to the next column below
    // that. Five full rows of height 20 give a peak of 100 and a threshold of 33, so two rows (40)
    // keep the run going and one (20) ends it. Since e stops at the first dip, an inner gap makes
    // everything to its right count as uncovered.
    while (d < width && coverage[d] < peak / 3) {
        d++;
    }
    int e = d;
    while (e < width && coverage[e] > peak / 3 - 1) {
        e++;
    }
    if (e < d) {
        OX_INTERNAL_ERROR_AT("Builder", 915);
        return false;
    }
    const int lh = LineHeightOf(p);
    // With a line height of 20, at most 60 columns may be uncovered on either side and at most 80
    // on both together.
    return 3 * lh >= d && 3 * lh >= width - e && 4 * lh >= d + width - e;
}

bool HasTextOnBothSides(const std::vector<CRectangularArea>& rows, const CRectangularArea& s, int m) {
    // The two sides may be met by different rows, or by a single row that spans the rule, since
    // MakeRows unites parts standing side by side. A row counts only if it reaches more than m
    // beyond the centre of the rule.
    const int x = (s.left + s.right) / 2;
    bool left = false;
    bool right = false;
    for (const CRectangularArea& row : rows) {
        if (s.top < row.bottom && row.top < s.bottom) {
            left = left || row.left + m < x;
            right = right || x < row.right - m;
        }
    }
    return left && right;
}

bool IsSplitByRule(const CImageObjectList& separators, const COldImageObject& p,
                   const std::vector<CRectangularArea>& rows) {
    for (const CImageObject* object = separators.First(); object != nullptr; object = object->Next()) {
        const auto* s = dynamic_cast<const COldImageObject*>(object);
        if (s != nullptr && s->ClassBits().HasAny(0x8 | 0x20000000) && s->Rect().Intersects(p.Rect()) &&
            HasTextOnBothSides(rows, s->Rect(), LineHeightOf(p))) {
            return true;
        }
    }
    return false;
}

void CollectTableCandidates(const CImageObjectList& objects, const CImageObjectList& separators,
                            const OxObj::rational& scale, OxObj::CArray<Rgn::CRegion>& candidates) {
    for (const CImageObject* object = objects.First(); object != nullptr; object = object->Next()) {
        const auto* p = dynamic_cast<const COldImageObject*>(object);
        if (p == nullptr || !p->ClassBits().HasAll(ParagraphBit)) {
            continue;
        }
        const std::vector<CRectangularArea> rows = MakeRows(*p);
        if (!HasEvenCoverage(*p, rows) || IsSplitByRule(separators, *p, rows)) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        for (const CRectangularArea& row : rows) {
            const OxObj::CRect r(Scaled(row.left, scale), Scaled(row.top, scale), Scaled(row.right, scale),
                                 Scaled(row.bottom, scale));
            // Scaling down can collapse a thin row to nothing, and such rectangles are left out of
            // the region.
            if (r.left < r.right && r.top < r.bottom) {
                rects.Add(r);
            }
        }
        Rgn::CRegion region;
        for (int i = 0; i < rects.Size(); i++) {
            Unite(region, Rgn::CRegion(region), Rgn::CRegion(rects[i]));
        }
        candidates.Add(region);
    }
}

void MakeTableObject(CRXYCBlock& root, CTableModelStructure& table, int r, int f) {
    auto* object = new CTableImageObject;
    object->SetTable(&table);
    const CRectangularArea t = table.GetRect();
    // The inverse of the scaling used for the candidates, so f must not be zero. Here the division
    // truncates instead of flooring.
    CRectangularArea rect(t.left * r / f, t.top * r / f, t.right * r / f, t.bottom * r / f);
    const bool grow = (table.GetFlags() & 0x1) != 0;
    // Fixed before the loop, so a growing table can gain at most one character height on each
    // side, however many objects join it.
    const CRectangularArea widened(rect.left - root.charHeight, rect.top - root.charHeight,
                                   rect.right + root.charHeight, rect.bottom + root.charHeight);
    CImageObjectList parts;
    SortObjectsByTopLeft(root.objects);
    CImageObject* o = root.objects.First();
    // A growing table stops at the first object below it, which relies on the sort just above;
    // rect.bottom moves down as objects join, so the stopping point moves with it. A table that
    // does not grow scans the whole list. The next object is read first because o may change
    // lists.
    while (o != nullptr && (!grow || o->top < rect.bottom)) {
        CImageObject* next = o->Next();
        const bool inside = rect.ContainsWithTolerance(o->Rect(), 0, 0);
        if (inside || (grow && o->Rect().Intersects(rect) && widened.ContainsWithTolerance(o->Rect(), 0, 0))) {
            if (grow) {
                rect.Union(rect, o->Rect());
            }
            parts.AddLast(o);
        }
        o = next;
    }
    SortObjectsByTopLeft(parts);
    object->Parts().AddListLast(parts);
    object->SetRect(rect);
    // Only the bits in 0x42800040 survive from the object's own class. 0x20000 is the bit
    // CTableSticker::IsSeed looks for.
    object->ClassBitsForUpdate() = CImageObjectClassBits((object->ClassBits() & 0x42800040u) | 0x20000u);
    o = root.objects.First();
    while (o != nullptr && object->bottom >= o->top) {
        CImageObject* next = o->Next();
        auto* paragraph = dynamic_cast<COldImageObject*>(o);
        // A paragraph that was not taken in but still meets the table is dissolved: parts touching
        // the table are deleted, the others return to the root as loose objects. They are appended
        // out of order, hence the sort at the end and the new paragraph pass in BuildTables.
        if (paragraph != nullptr && paragraph->ClassBits().HasAll(ParagraphBit) &&
            paragraph->Rect().Intersects(object->Rect())) {
            CImageObject* part = paragraph->Parts().First();
            while (part != nullptr) {
                CImageObject* following = part->Next();
                if (part->Rect().Intersects(object->Rect())) {
                    delete part;
                } else {
                    root.objects.AddLast(part);
                }
                part = following;
            }
            delete paragraph;
        }
        o = next;
    }
    root.objects.AddLast(object);
    SortObjectsByTopLeft(root.objects);
}

void BuildTables(CLA7BlocksModelGenerator& generator, const CBuilderSwitches& switches) {
    if (TestSessionParamsFlag() || !switches.tables) {
        return;
    }
    CRXYCBlock& root = generator.XYTree();
    CDocumentModelContext& context = generator.Context();
    const CPictureBuilderParams pictureParams;
    ReclassifyAsPictures(root, pictureParams.minimumSeedWidth, pictureParams.minimumSeedHeight);
    if (root.charHeight > 0) {
        CTableOfContentsExtractor(root.charHeight, std::max(root.lineGap, 0)).Run(root.objects, root.separators);
    }
    const int f = generator.ImageSourceObjects().ImageSource().Factor();
    // Kept at 1 or more because it is the denominator of the candidate scale.
    const int r = std::max(context.Store->GetReductionFactor(), 1);
    OxObj::CArray<Rgn::CRegion> candidates;
    CollectTableCandidates(root.objects, root.separators, OxObj::rational(f, r), candidates);
    CTableObjectArray tables;
    {
        CTableObjectExtractor extractor(context.Region, *context.Store, candidates, switches.firstTableOption, false,
                                        switches.secondTableOption);
        extractor.Extract(tables);
    }
    int made = 0;
    for (int i = 0; i < tables.Size(); i++) {
        const OxObj::CPtr<CTableModelStructure> table = tables[i]->GetTable();
        if (!table.IsNull()) {
            MakeTableObject(root, *table, r, f);
            made++;
        }
        delete tables[i];
    }
    if (made > 0) {
        BuildParagraphs(root);
        SortObjectsByTopLeft(root.objects);
    }
}

bool CTableSticker::IsSeed(const CImageObject* element) const {
    const auto* o = dynamic_cast<const COldImageObject*>(element);
    return o != nullptr && o->ClassBits().HasAll(0x20000);
}

bool CTableSticker::TryMerge(CImageObject*& seed, CImageObject* element) {
    if (!seed->Rect().Intersects(element->Rect())) {
        return false;
    }
    // Returns true whenever something was removed, even if the element itself survives with fewer
    // parts. The seed's rectangle is not widened in any of the cases.
    if (seed->Rect().ContainsWithTolerance(element->Rect(), 0, 0)) {
        delete element;
        return true;
    }
    auto* o = dynamic_cast<COldImageObject*>(element);
    const bool hasParts = o != nullptr && o->Parts().First() != nullptr;
    // Without parts, an element goes when more than a quarter of it lies on the table: of an area
    // of 1000, an intersection of 251 is enough and 250 is not. An element that encloses the table
    // is kept.
    if (!hasParts && !element->Rect().ContainsWithTolerance(seed->Rect(), 0, 0) &&
        Area(element->Rect()) < 4LL * seed->Rect().GetIntersectionArea(element->Rect(), 0, 0)) {
        delete element;
        return true;
    }
    if (!hasParts) {
        return false;
    }
    bool deleted = false;
    CImageObject* part = o->Parts().First();
    while (part != nullptr) {
        CImageObject* next = part->Next();
        if (Area(part->Rect()) < 4LL * seed->Rect().GetIntersectionArea(part->Rect(), 0, 0)) {
            delete part;
            deleted = true;
        }
        part = next;
    }
    if (!deleted) {
        return false;
    }
    // The element shrinks to its remaining parts. With none left it is deleted, and a single part
    // is moved to the element's place in the list before the element goes.
    CRectangularArea u;
    for (const CImageObject* p = o->Parts().First(); p != nullptr; p = p->Next()) {
        u.Union(u, p->Rect());
    }
    if (u.IsEmpty()) {
        delete o;
    } else if (o->Parts().NumberOfChildren() == 1) {
        CImageObject* single = o->Parts().First();
        o->InsertPrev(single);
        delete o;
    } else {
        o->SetRect(u);
    }
    return true;
}

} // namespace LA7
