// The text columns of a multi-column reading, the checks that decide whether its
// spanning groups may stand as incuts, and the nested readings of the header, the
// footer and the incuts.

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Stages/Pictures/TextLikeness.h"

namespace {

// A value form of the rectangle, so that it can take part in the region arithmetic (Intersect,
// Minus, United) that cuts slots, incuts and nested readings out of the page.
Rgn::CRegion RegionOfRect(const CRectangularArea& rect) { return Rgn::CRegion(rect.ToRect()); }

// Shared edges count as inside, so a rectangle lies inside itself. RemoveIncutsInsideTables and
// the final check of ExpandToObstacles both depend on that.
bool LiesInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The comparison is strict: spans 10 to 20 and 20 to 30 only touch and do not overlap. A group
// that starts exactly at the columns' bottom is therefore free to become part of the footer.
bool OverlapsVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

// Returns by value what Rgn::Subtract writes to its out-parameter, so subtractions can be nested
// and a region can be reassigned from itself without being source and target of one call.
Rgn::CRegion Minus(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    Rgn::Subtract(result, a, b);
    return result;
}

Rgn::CRegion United(const Rgn::CRegion& a, const Rgn::CRegion& b) {
    Rgn::CRegion result;
    Rgn::Unite(result, a, b);
    return result;
}

// Paragraphs whose lines rate below this as text (their text likeness) are a
// picture's pieces that the line building strung into lines.
constexpr int pictureLikeText = 512;

// The box of the area's objects that a reading of text leaves out of all it reads
// and that no letter is as large as, the objects the word building rejected among
// them: a chart's bars or a drawing's masses, dropped as noise while the chart's
// figures and labels read as good text.
CRectangularArea LeftOutMasses(const CTextColumnDocumentModelObject& column, const CRectangularArea& rect,
                               CExtractedImageObjects& extracted, int least) {
    // Stays empty until the first mass is found. From then on it is the box around all of them,
    // gaps included, so a row of separate bars counts with the white between them.
    CRectangularArea masses;
    // An object counts as read when the box of one of the column's objects holds it whole. Only
    // boxes are compared, so something standing in the blank part of a paragraph's box is taken as
    // read too.
    const auto read = [&column](const CRectangularArea& r) {
        const auto& held = column.Objects();
        return std::any_of(held.begin(), held.end(),
                           [&r](const CDocumentModelObject* object) { return object->ContainsWithTolerance(r, 0, 0); });
    };
    const CImageObjectList& objects = extracted.Objects();
    for (const CImageObjectList* list : {&objects, static_cast<const CImageObjectList*>(&extracted.Noise())}) {
        for (const CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const CRectangularArea& r = object->Rect();
            // Both sides must reach the least size, which keeps long thin rules and ordinary
            // letters out. The scan of the column's objects comes last, so it runs only for the
            // few candidates that pass the cheap tests.
            if (r.Width() >= least && r.Height() >= least && LiesInside(r, rect) && !read(r)) {
                masses = masses.IsEmpty() ? r : CRectangularArea::UnionOf(masses, r);
            }
        }
    }
    return masses;
}

// Whether a reading of text alone took a picture for text: paragraphs that rate
// as no text cover a quarter of the rectangle or more (a photograph's dark masses
// read as a line of giant letters), or the masses it leaves out span a quarter of
// it (a bar chart whose bars fell to the noise while its figures and labels read
// as lines). Looked for with pictures, such an area may read as the picture it is.
bool ReadsPictureAsText(CDocumentModelInstance* reading, const CRectangularArea& rect,
                        CExtractedImageObjects& extracted, int textHeight) {
    // Only a single-column reading has the one column whose objects are judged below; without it
    // the reading is not suspected.
    const CSingleColumnDocumentModelInstance* single = FindWrappedInstance<CSingleColumnDocumentModelInstance>(reading);
    if (single == nullptr) {
        return false;
    }
    long long pictureLike = 0;
    for (const CDocumentModelObject* object : single->Column().Objects()) {
        if (object->Kind() != DMOK_Paragraph) {
            continue;
        }
        const auto& paragraph = static_cast<const CParagraphDocumentModelObject&>(*object);
        // The paragraph is clipped to the rectangle first, so a part that sticks out cannot add to
        // the share measured against the rectangle's area.
        if (ParagraphTextQuality(paragraph) < CQuality::Level(pictureLikeText)) {
            pictureLike += CRectangularArea::IntersectionOf(paragraph.Rect(), rect).Area();
        }
    }
    // Multiplying the left side avoids the rounding of a division. In a rectangle of 400 by 200
    // the area is 80000, so 20000 pixels of picture-like paragraphs are just enough.
    if (4 * pictureLike >= rect.Area()) {
        return true;
    }
    // The least size is two text heights in both directions: with a text height of 20, an object
    // of 40 by 40 is a mass and one of 200 by 30 is not. The emptiness test keeps a reading that
    // leaves nothing out from being judged by an empty box.
    const CRectangularArea masses = LeftOutMasses(single->Column(), rect, extracted, 2 * textHeight);
    return !masses.IsEmpty() && 4 * masses.Area() >= rect.Area();
}

// Appends to the list without clearing it, and takes only tables that stand directly in the
// column; the cast relies on the kind just tested.
void CollectTables(const CTextColumnDocumentModelObject& column, OxObj::CArray<const CTableDocumentModelObject*>& out) {
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Table) {
            out.Add(static_cast<const CTableDocumentModelObject*>(object));
        }
    }
}

} // namespace

CColumnExtractorSettings CMultyColumnDocumentModelGenerator::ExtractorSettings() const {
    return ColumnExtractorSettingsOf(Context());
}

// Works on a copy, so narrowing the region for one column leaves the generator's own context as it
// was for the next slot.
CDocumentModelContext CMultyColumnDocumentModelGenerator::ContextOver(const Rgn::CRegion& region) const {
    CDocumentModelContext context = Context();
    context.SetRegion(region);
    return context;
}

// The area from which one slot's column is read: the box around its blocks with a small margin,
// held back at the split corridors, clipped to the context's region, with the spanning groups and
// page incuts cut out. The result can be empty, which CreateTextColumns treats as a failure of the
// whole slot layout.
Rgn::CRegion CMultyColumnDocumentModelGenerator::GetSlotColumnRegion(const CRectangularArea& u, const CColumnSlot& slot,
                                                                     const CSpanningGroups& groups) {
    if (slot.Blocks.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 2047);
        return Rgn::CRegion();
    }
    const int m = FractionOfPointsToPixels(3, 2, GetResolution());
    // The sides start crossed over so that the first block sets them: with u from 100 to 900 and m
    // = 6, left starts at 906 and right at 94, and a block from 120 to 480 brings them to 114 and
    // 486. Top and bottom start at u's own edges plus the margin, so a column covers at least the
    // full height of u however short its blocks are.
    int left = u.right + m;
    int right = u.left - m;
    int top = u.top - m;
    int bottom = u.bottom + m;
    for (const CRXYCBlock* block : slot.Blocks) {
        const CRectangularArea& b = block->Rect();
        int l = b.left - m;
        int r = b.right + m;
        int t = b.top - m;
        int d = b.bottom + m;
        const CSplitPoint* leftPoint = block->LeftSplitPoint;
        const CSplitPoint* rightPoint = block->RightSplitPoint;
        const CSplitPoint* topPoint = block->TopSplitPoint;
        const CSplitPoint* bottomPoint = block->BottomSplitPoint;
        // A corridor can only pull the edge inwards, to its side away from the block. With l =
        // 114, a corridor starting at 116 moves the edge to 116, while one starting at 90 leaves
        // the margin as it is. The other three sides follow the same rule.
        if (leftPoint && !leftPoint->Corridor.IsEmpty() && leftPoint->Corridor.left >= l) {
            l = leftPoint->Corridor.left;
        }
        if (rightPoint && !rightPoint->Corridor.IsEmpty() && rightPoint->Corridor.right <= r) {
            r = rightPoint->Corridor.right;
        }
        if (topPoint && !topPoint->Corridor.IsEmpty() && topPoint->Corridor.top >= t) {
            t = topPoint->Corridor.top;
        }
        if (bottomPoint && !bottomPoint->Corridor.IsEmpty() && bottomPoint->Corridor.bottom <= d) {
            d = bottomPoint->Corridor.bottom;
        }
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, d);
    }
    Rgn::CRegion region;
    Rgn::Intersect(region, Context().Region, RegionOfRect(CRectangularArea(left, top, right, bottom)));
    // Groups and page incuts are read by nested searches of their own, so their pixels must not
    // reach the column as well. What remains need not be a rectangle.
    for (const auto& group : groups) {
        region = Minus(region, RegionOfRect(group->Rect));
    }
    for (const CIncutLayout& incut : pageIncuts) {
        region = Minus(region, RegionOfRect(incut.Incut.rect));
    }
    return region;
}

// Tells whether a side of a slot runs through a separator group while one of the slot's blocks is
// struck by a line that spans the group. Such a layout would split something the line holds
// together, and CreateTextColumns turns it down before extracting anything.
bool CMultyColumnDocumentModelGenerator::CrossesSeparatorLine(const CColumnSlots& slots) const {
    const int h = textHeight;
    for (const auto& slot : slots) {
        for (const CRectangularArea& g : separatorGroups) {
            // The side must lie more than a text height inside the group. With h = 20 and a group
            // from 100 to 900, positions 121 to 879 cross it, and a side near either end does not.
            const auto crosses = [&](int x) { return g.left + h < x && x < g.right - h; };
            if (!crosses(slot->Left) && !crosses(slot->Right)) {
                continue;
            }
            for (const CRXYCBlock* block : slot->Blocks) {
                if (!block->Rect().Intersects(g)) {
                    continue;
                }
                for (const CImageObject* separator : separatorLines) {
                    const CRectangularArea& s = separator->Rect();
                    // The line has to run nearly the whole width of the group: for a group from
                    // 100 to 900 and h = 20, it must start by 140 and end at 860 or later. Shorter
                    // lines do not reject the slots.
                    if (LiesInside(s, g) && s.left - g.left <= 2 * h && g.right - s.right <= 2 * h &&
                        block->Rect().IntersectsWithTolerance(s, 0, 0)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// Builds one column per slot, in slot order, and gathers their incuts, model objects and image
// objects in the out-parameters. It gives up at the first slot that fails, and the columns built
// before that stay in the arrays, so after false the outputs are incomplete and are no usable
// result.
bool CMultyColumnDocumentModelGenerator::CreateTextColumns(const CRectangularArea& u, CColumnSlots& slots,
                                                           const CSpanningGroups& groups, CTextColumnArray& columns,
                                                           CTextColumnIncutArray& columnIncuts,
                                                           CModelObjectArray& objects, CImageObjectList& list) {
    if (slots.empty()) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1889);
        return false;
    }
    if (CrossesSeparatorLine(slots)) {
        return false;
    }
    const CColumnExtractorSettings settings = ExtractorSettings();
    // The contents of slot i are extracted before column i - 1 is built.
    Rgn::CRegion previousRegion;
    // A placeholder that is never built from: buildPrevious first runs once slot 0 has put its own
    // material here.
    auto previousMaterial = std::make_unique<CTextMaterial>();
    // Builds the column of the slot before the current one from the region and material kept for
    // it. Its incuts and objects go into local lists first and are passed on only when the column
    // exists, so a failed column adds nothing to the outputs.
    const auto buildPrevious = [&]() {
        CTextColumnIncutArray incuts;
        CModelObjectArray columnObjects;
        CImageObjectList columnList;
        CTextColumnDocumentModelObject* column = ExtractColumnFromMaterial(
                ContextOver(previousRegion), settings, *previousMaterial, incuts, columnObjects, columnList);
        if (!column) {
            return false;
        }
        columns.Add(column);
        for (const CTextColumnIncut& incut : incuts) {
            columnIncuts.Add(incut);
        }
        columnObjects.MoveTo(objects);
        list.AddListLast(columnList);
        return true;
    };
    for (size_t i = 0; i < slots.size(); i++) {
        const Rgn::CRegion region = GetSlotColumnRegion(u, *slots[i], groups);
        if (region.IsEmpty()) {
            return false;
        }
        auto material = std::make_unique<CTextMaterial>();
        // With three slots the order is: extract 0, extract 1, build 0, extract 2, build 1, and
        // after the loop build 2. Moving the build ahead of this call would change what the
        // extraction meets.
        TextColumnServices().ExtractColumns(ContextOver(region), settings, *material);
        if (i > 0 && !buildPrevious()) {
            return false;
        }
        previousRegion = region;
        previousMaterial = std::move(material);
    }
    // The loop always stays one column behind, so the last slot's column is still to be built
    // here.
    return buildPrevious();
}

// Drops the spanning groups that lie wholly inside a table of some column, since that table has
// already taken in their area. Erasing a group destroys it, so pointers to a group must not be
// kept across this call.
void CMultyColumnDocumentModelGenerator::RemoveIncutsInsideTables(const CTextColumnArray& columns,
                                                                  CSpanningGroups& groups) const {
    for (const CTextColumnDocumentModelObject* column : columns) {
        OxObj::CArray<const CTableDocumentModelObject*> tables;
        CollectTables(*column, tables);
        for (const CTableDocumentModelObject* table : tables) {
            // Runs from the back so that erasing an entry does not shift those still to be
            // visited.
            for (int g = static_cast<int>(groups.size()) - 1; g >= 0; g--) {
                if (LiesInside(groups[g]->Rect, table->TableRect())) {
                    groups.erase(groups.begin() + g);
                }
            }
            if (groups.empty()) {
                return;
            }
        }
    }
}

// Accepts the groups as incuts only if each one has column content beside it and none is crossed
// by a separator. A group that no column spans in height passes the first test, as it may stand
// above or below the text.
bool CMultyColumnDocumentModelGenerator::CheckIncutPlacement(const CTextColumnArray& columns,
                                                             const CSpanningGroups& groups) const {
    for (const auto& group : groups) {
        const CRectangularArea& r = group->Rect;
        bool spanned = false;
        for (const CTextColumnDocumentModelObject* column : columns) {
            // One single column must reach from the group's top to its bottom; two columns that
            // cover the height only together do not count.
            spanned = spanned || (column->top <= r.top && column->bottom >= r.bottom);
        }
        if (!spanned) {
            continue;
        }
        bool beside = false;
        for (const CTextColumnDocumentModelObject* column : columns) {
            if (!OverlapsVertically(*column, r)) {
                continue;
            }
            for (const CDocumentModelObject* object : column->Objects()) {
                if (!OverlapsVertically(*object, r)) {
                    continue;
                }
                // Both the column and one of its objects level with the group must reach past the
                // same side. For a group from 300 to 600, a column starting at 100 with a
                // paragraph at 100 counts, but not if its only paragraph on that level starts at
                // 320.
                if ((column->left < r.left && object->left < r.left) ||
                    (column->right > r.right && object->right > r.right)) {
                    beside = true;
                }
            }
        }
        if (!beside) {
            return false;
        }
    }
    for (const auto& group : groups) {
        if (IsIncutCrossed(group->Rect, columns)) {
            return false;
        }
    }
    return true;
}

// Looks for black separators that run through the incut's rectangle and also cut a column or
// border a table. A separator that does neither is no obstacle, as it may belong to the incut
// itself.
bool CMultyColumnDocumentModelGenerator::IsIncutCrossed(const CRectangularArea& r,
                                                        const CTextColumnArray& columns) const {
    // The text height is -1 until it has been measured; the thresholds below would be meaningless
    // with it.
    if (textHeight == -1) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1177);
        return false;
    }
    const int a = wordGap + textHeight;
    OxObj::CArray<const CImageObject*> crossing;
    CExtractedImageObjectList& black = Context().GetObjects().BlackSeparators();
    for (const CImageObject* s = black.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        const CRectangularArea& e = s->Rect();
        // A vertical line must lie within the incut's width and share more than a word gap and a
        // text height with its height; for a horizontal line the directions change places. Lines
        // that merely touch the incut with an end are left out.
        if (s->IsVertical() ? (e.left >= r.left && e.right <= r.right && e.GetVerticalOverlap(r, 0) > a)
                            : (e.top >= r.top && e.bottom <= r.bottom && e.GetHorizontalOverlap(r, 0) > a)) {
            crossing.Add(s);
        }
    }
    if (crossing.IsEmpty()) {
        return false;
    }
    for (const CTextColumnDocumentModelObject* column : columns) {
        for (const CImageObject* s : crossing) {
            if (IsColumnCutBySeparator(*s, *column) || IsTableBorder(*column, *s)) {
                return true;
            }
        }
        // Relies on the columns standing from left to right. The test comes after the checks, so
        // the first column beyond the incut is still examined, which matters for a table border
        // close to the incut.
        if (column->left > r.right) {
            break;
        }
    }
    return false;
}

// Decides whether the separator runs through the column's content. One object struck over a
// sufficient length is enough; otherwise content on both sides of the line is needed, and the
// column's region must meet the middle part of the line.
bool CMultyColumnDocumentModelGenerator::IsColumnCutBySeparator(const CImageObject& separator,
                                                                const CTextColumnDocumentModelObject& k) const {
    const int a = wordGap + textHeight;
    const bool vertical = separator.IsVertical();
    const CRectangularArea& s = separator.Rect();
    // Across and along the separator's direction.
    const auto across = [vertical](const CRectangularArea& r, bool start) {
        return vertical ? (start ? r.left : r.right) : (start ? r.top : r.bottom);
    };
    const auto along = [vertical](const CRectangularArea& r, bool start) {
        return vertical ? (start ? r.top : r.bottom) : (start ? r.left : r.right);
    };
    const auto overlapAlong = [&](const CRectangularArea& p) {
        // Negative when the two do not meet: a line from 100 to 200 and an object from 250 to 300
        // give 200 - 250 = -50, which fails the thresholds without a separate test.
        return std::min(along(s, false), along(p, false)) - std::max(along(s, true), along(p, true));
    };
    if (!(across(s, true) >= across(k, true) && across(s, false) <= across(k, false)) || overlapAlong(k) < a) {
        return false;
    }
    bool before = false;
    bool after = false;
    for (const CDocumentModelObject* p : k.Objects()) {
        if (!(across(s, true) >= across(*p, true) && across(s, false) <= across(*p, false))) {
            continue;
        }
        // The length less one lowers the threshold for objects shorter than a. With a = 30, an
        // object 12 high needs an overlap of 11, while one 100 high needs 30.
        if (overlapAlong(*p) >= std::min(a, along(*p, false) - along(*p, true) - 1)) {
            return true;
        }
        // The two flags may come from different objects, one reaching out before the line and
        // another after it.
        before = before || across(*p, true) < across(s, true);
        after = after || across(*p, false) > across(s, false);
    }
    if (!before || !after) {
        return false;
    }
    // Takes a off both ends so that a line which only pokes into the column does not count. A line
    // shorter than 2a vanishes and counts as cutting: with a = 30, one from 100 to 150 becomes 130
    // to 120, which is empty.
    CRectangularArea shortened = s;
    if (vertical) {
        shortened.top = static_cast<std::int16_t>(s.top + a);
        shortened.bottom = static_cast<std::int16_t>(s.bottom - a);
    } else {
        shortened.left = static_cast<std::int16_t>(s.left + a);
        shortened.right = static_cast<std::int16_t>(s.right - a);
    }
    return shortened.IsEmpty() || k.Region().IntersectsRect(shortened.ToRect());
}

// Tells whether the separator runs alongside a table of the column with the same ends, so that it
// looks like one of the table's own rules. Unlike IsColumnCutBySeparator, it needs the line to lie
// within the column only along its length; across, it may stand outside.
bool CMultyColumnDocumentModelGenerator::IsTableBorder(const CTextColumnDocumentModelObject& k,
                                                       const CImageObject& separator) const {
    const int m = std::min(wordGap, textHeight);
    const CRectangularArea& s = separator.Rect();
    const bool vertical = separator.IsVertical();
    if (vertical ? !(s.top >= k.top && s.bottom <= k.bottom) : !(s.left >= k.left && s.right <= k.right)) {
        return false;
    }
    OxObj::CArray<const CTableDocumentModelObject*> tables;
    CollectTables(k, tables);
    const int reach = 8 * (wordGap + textHeight);
    for (const CTableDocumentModelObject* table : tables) {
        const CRectangularArea& t = table->Rect();
        if (vertical) {
            // The distance on whichever side the line stands, negative when it is within the
            // table's width. For a table from 300 to 700 and a line from 250 to 253 it is max(47,
            // -450) = 47. With a word gap of 8 and a text height of 20, the reach is 224 and the
            // ends may differ by 8.
            const int gap = std::max(t.left - s.right, s.left - t.right);
            if (gap <= reach && std::abs(s.top - t.top) <= m && std::abs(s.bottom - t.bottom) <= m) {
                return true;
            }
        } else {
            const int gap = std::max(t.top - s.bottom, s.top - t.bottom);
            if (gap <= reach && std::abs(s.left - t.left) <= m && std::abs(s.right - t.right) <= m) {
                return true;
            }
        }
    }
    return false;
}

// Header, footer and incuts ---------------------------------------------------------------

bool CMultyColumnDocumentModelGenerator::AnalyseHeaderAndFooter(const CTextColumnArray& columns,
                                                                CSpanningGroups& groups,
                                                                CDocumentModelInstancePtr& header,
                                                                CDocumentModelInstancePtr& footer) {
    // Both results must come in empty, since the code below tells only by its own areas which of
    // them to fill.
    if (!header.IsNull() || !footer.IsNull()) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1729);
        return false;
    }
    if (columns.IsEmpty()) {
        return false;
    }
    // The box around all columns decides what is header and footer: groups wholly above or below
    // it leave the list and are joined into at most one area each, and groups level with it stay
    // behind as incuts.
    CRectangularArea z;
    for (const CTextColumnDocumentModelObject* column : columns) {
        z = CRectangularArea::UnionOf(z, column->Rect());
    }
    std::unique_ptr<CSpanningBlockGroup> above;
    std::unique_ptr<CSpanningBlockGroup> below;
    const auto take = [](std::unique_ptr<CSpanningBlockGroup>& area, std::unique_ptr<CSpanningBlockGroup> group) {
        if (!area) {
            area = std::move(group);
            return;
        }
        area->Rect = CRectangularArea::UnionOf(area->Rect, group->Rect);
        for (CRXYCBlock* block : group->Blocks) {
            area->Blocks.Add(block);
        }
    };
    // Goes from the back because entries are erased on the way. The reference r points into the
    // group object and not into the array, so it stays valid after the pointer has moved out and
    // the emptied entry is erased.
    for (int g = static_cast<int>(groups.size()) - 1; g >= 0; g--) {
        const CRectangularArea& r = groups[g]->Rect;
        if (OverlapsVertically(r, z)) {
            continue;
        }
        std::unique_ptr<CSpanningBlockGroup> group = std::move(groups[g]);
        groups.erase(groups.begin() + g);
        take(r.top >= z.bottom ? below : above, std::move(group));
    }
    for (auto* area : {&above, &below}) {
        if (!*area) {
            continue;
        }
        // The area's own groups have already left the list, so there is none to skip, hence -1.
        // Clipping to the work rectangle comes first because ExpandToObstacles needs a source that
        // fits its starting bounds.
        const CRectangularArea rect =
                ExpandIncutRect(CRectangularArea::IntersectionOf((*area)->Rect, workRect), columns, groups, -1);
        // A photograph read in the footer area ends the columns only at the foot of the page:
        // where the page's text goes on below the area (the columns broken by a photograph
        // across their middle, this area a section's foot), the columns run on past it.
        const bool withPictures = area == &below && !PageTextContinuesBelow(rect, z);
        CDocumentModelInstancePtr reading = AnalyseRectLayout(rect, withPictures);
        // A header or footer that cannot be read fails the whole step. The groups outside the
        // columns have been taken from the list by then and are not put back.
        if (reading.IsNull()) {
            return false;
        }
        (area == &above ? header : footer) = reading;
    }
    return true;
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::AnalyseRectLayout(const CRectangularArea& rect,
                                                                                bool withPictures) {
    Rgn::CRegion region;
    // The nested search may see only what belongs to this reading, so the rectangle, which may
    // reach past the work area by a margin, is clipped to the context's region.
    Rgn::Intersect(region, RegionOfRect(rect), Context().Region);
    // A header or footer is read as text first. One that text alone cannot read (a
    // photograph below the columns with its caption) is read again with pictures looked
    // for, so that the picture does not turn the whole multi-column reading down.
    // One that text alone reads by taking a picture for text (a photograph across the
    // page under its title) is read again with pictures looked for, and the picture
    // reading stands where it reads the area at all.
    CDocumentModelInstancePtr textReading;
    for (const std::uint32_t mode : {0x2Fu, 0x2Du}) {
        // The second pass runs if pictures were asked for, or if the first pass read a picture as
        // text. In the latter case it runs even without withPictures.
        if (mode == 0x2Du && !withPictures && textReading.IsNull()) {
            break;
        }
        CDocumentModelContext nested = Context();
        nested.SetRegion(region);
        // Looked for with pictures, the area may be one picture whole (a photograph
        // across the page under the title): the one-picture reading takes no text apart
        // above or below it.
        nested.AllowedModels = mode == 0x2Du ? SingleColumn | OnePicture : SingleColumn;
        nested.ModeFlags |= mode;
        CLayoutDocumentModelGenerator search(Context().Page);
        search.InitOnce(nested, nullptr);
        CDocumentModelInstancePtr instance = search.GetNextInstance();
        // A reading below level 409 counts as none, and the loop goes on to the next mode.
        if (!instance.IsNull() && instance->GetQuality() >= CQuality::Level(409)) {
            // Only the text pass is checked this way. Its doubtful reading is kept as a fallback
            // rather than thrown away, so the second pass can improve on it but cannot lose it.
            if (mode == 0x2Fu && ReadsPictureAsText(instance.Get(), rect, Context().GetObjects(), textHeight)) {
                textReading = instance;
                continue;
            }
            return instance;
        }
    }
    // Reached when no pass gave an answer to return at once: the doubtful text reading if there is
    // one, otherwise null, which makes AnalyseHeaderAndFooter fail.
    return textReading;
}

bool CMultyColumnDocumentModelGenerator::PageTextContinuesBelow(const CRectangularArea& area,
                                                                const CRectangularArea& columnsRect) {
    // The height the page's objects cover below the area across the columns' width, the
    // objects outside this reading's region too: a running foot or a page number covers
    // a line or two, the rest of a column many.
    std::vector<std::pair<int, int>> spans;
    const CImageObjectList& objects = Context().GetObjects().Objects();
    for (const CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        if (r.top >= area.bottom && r.left < columnsRect.right && columnsRect.left < r.right) {
            spans.emplace_back(r.top, r.bottom);
        }
    }
    // Sorting by top lets one pass join overlapping spans, so that letters side by side on a line
    // count once and not once each.
    std::sort(spans.begin(), spans.end());
    int covered = 0;
    int top = INT_MIN;
    int bottom = INT_MIN;
    for (const auto& [spanTop, spanBottom] : spans) {
        if (spanTop > bottom) {
            // On the first span this adds INT_MIN - INT_MIN = 0, so no special case is needed.
            // Spans 100 to 120, 115 to 140 and 200 to 220 add 40 here when the third begins; its
            // own 20 are added after the loop, 60 in all. With a text height of 20 the limit is
            // 120, so the text would not count as going on.
            covered += bottom - top;
            top = spanTop;
            bottom = spanBottom;
        } else {
            bottom = std::max(bottom, spanBottom);
        }
    }
    if (!spans.empty()) {
        covered += bottom - top;
    }
    return covered > 6 * textHeight;
}

// Grows a rectangle into the free space around it. The obstacles are the objects inside the
// columns, not the columns' own boxes, so an incut may spread into a column's blank parts. The
// group at index skipped is the one being grown and must not block itself; -1 skips none.
CRectangularArea CMultyColumnDocumentModelGenerator::ExpandIncutRect(const CRectangularArea& rect,
                                                                     const CTextColumnArray& columns,
                                                                     const CSpanningGroups& groups, int skipped) const {
    OxObj::CArray<CRectangularArea> obstacles;
    for (const CTextColumnDocumentModelObject* column : columns) {
        for (const CDocumentModelObject* object : column->Objects()) {
            obstacles.Add(object->Rect());
        }
    }
    for (const CIncutLayout& incut : pageIncuts) {
        obstacles.Add(incut.Incut.rect);
    }
    for (int g = 0; g < static_cast<int>(groups.size()); g++) {
        if (g != skipped) {
            obstacles.Add(groups[g]->Rect);
        }
    }
    return ExpandToObstacles(rect, obstacles);
}

// Pushes each side of src outwards to the nearest obstacle facing it, or to the work rectangle
// plus a margin. Returns src unchanged when the grown rectangle would still meet an obstacle.
CRectangularArea
CMultyColumnDocumentModelGenerator::ExpandToObstacles(const CRectangularArea& src,
                                                      const OxObj::CArray<CRectangularArea>& obstacles) const {
    const int m = FractionOfPointsToPixels(3, 2, GetResolution());
    int left = workRect.left - m;
    int top = workRect.top - m;
    int right = workRect.right + m;
    int bottom = workRect.bottom + m;
    for (const CRectangularArea& p : obstacles) {
        // Obstacles level with src limit left and right, those above or below it limit top and
        // bottom. With src from 100 to 200 in both directions, an obstacle starting at x = 300 and
        // standing level with it stops the right side at 300.
        if (OverlapsVertically(p, src)) {
            if (p.right <= src.left) {
                // The explicit int is needed because the rectangle's coordinates are a narrower
                // type than the local bounds, and the template could not deduce one type from
                // both.
                left = std::max<int>(left, p.right);
            }
            if (p.left >= src.right) {
                right = std::min<int>(right, p.left);
            }
        }
        if (p.left < src.right && src.left < p.right) {
            if (p.bottom <= src.top) {
                top = std::max<int>(top, p.bottom);
            }
            if (p.top >= src.bottom) {
                bottom = std::min<int>(bottom, p.top);
            }
        }
    }
    const CRectangularArea r(left, top, right, bottom);
    // Fails when a non-empty src reaches outside the starting bounds; callers prevent this by
    // intersecting with the work rectangle beforehand.
    if (r.IsEmpty() || (!src.IsEmpty() && !LiesInside(src, r))) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1578);
        return src;
    }
    // An obstacle standing diagonally to src, or overlapping it, has limited no side above and may
    // now lie inside the grown rectangle. There is no partial growth in that case: the whole
    // expansion is given up.
    for (const CRectangularArea& p : obstacles) {
        if (p.Intersects(r)) {
            return src;
        }
    }
    return r;
}

// Reads the incuts in the order column incuts, spanning groups, page incuts, and appends them to
// out. The header and footer must be read beforehand, since their regions are cut from each incut
// so that nothing is read twice.
void CMultyColumnDocumentModelGenerator::AnalyseIncuts(const CSpanningGroups& groups,
                                                       const CTextColumnIncutArray& columnIncuts,
                                                       const CTextColumnArray& columns, CDocumentModelInstance* header,
                                                       CDocumentModelInstance* footer, bool withoutPageIncuts,
                                                       CIncutLayoutArray& out) {
    const bool usePageIncuts = !withoutPageIncuts && !pageIncuts.IsEmpty();
    if (groups.empty() && columnIncuts.IsEmpty() && !usePageIncuts) {
        return;
    }
    const Rgn::CRegion headerRegion = header ? header->GetRegion() : Rgn::CRegion();
    const Rgn::CRegion footerRegion = footer ? footer->GetRegion() : Rgn::CRegion();
    for (const CTextColumnIncut& incut : columnIncuts) {
        CDocumentModelInstancePtr reading =
                AnalyseIncutLayout(incut, RegionOfRect(incut.rect), headerRegion, footerRegion);
        // An incut without a reading is dropped here and for the groups below, whereas page incuts
        // are passed on in either case.
        if (!reading.IsNull()) {
            out.Add(CIncutLayout{incut, reading});
        }
    }
    OxObj::CArray<Rgn::CRegion> regions;
    for (int g = 0; g < static_cast<int>(groups.size()); g++) {
        const CRectangularArea rect = CRectangularArea::IntersectionOf(groups[g]->Rect, workRect);
        // Each group is grown with all the others as obstacles, by their original rectangles, so
        // the result does not depend on the order in which groups are grown.
        regions.Add(RegionOfRect(ExpandIncutRect(rect, columns, groups, g)));
    }
    // Regions that touch after a one-pixel inflation are read as one incut.
    for (int j = 0; j < regions.Size(); j++) {
        Rgn::CRegion inflated = regions[j];
        inflated.Inflate(1, 1);
        // Counts down so that deleting entry k leaves the entries still to be tested in place.
        for (int k = regions.Size() - 1; k > j; k--) {
            if (!regions[k].Intersects(inflated)) {
                continue;
            }
            // Joins the regions without their inflation: the extra pixel serves only the test for
            // touching and does not enter the area that is read.
            regions[j] = United(regions[j], regions[k]);
            Rgn::CRegion grown = regions[k];
            grown.Inflate(1, 1);
            inflated = United(inflated, grown);
            regions.DeleteAt(k);
        }
    }
    for (const Rgn::CRegion& region : regions) {
        CTextColumnIncut incut;
        // The incut records the box around the region, but the reading below gets the region
        // itself, which need not be a rectangle once several groups have been joined.
        incut.rect = CRectangularArea::FromRect(region.GetBoundingRect());
        CDocumentModelInstancePtr reading = AnalyseIncutLayout(incut, region, headerRegion, footerRegion);
        if (!reading.IsNull()) {
            out.Add(CIncutLayout{incut, reading});
        }
    }
    if (usePageIncuts) {
        // Taken by reference so that a new reading is stored in the member; a later call finds it
        // there and does not search again.
        for (CIncutLayout& incut : pageIncuts) {
            if (incut.Instance.IsNull()) {
                incut.Instance =
                        AnalyseIncutLayout(incut.Incut, RegionOfRect(incut.Incut.rect), headerRegion, footerRegion);
            }
            out.Add(incut);
        }
    }
}

// Reads one incut by a nested layout search limited to its region without header and footer.
// Returns null when the incut is flagged as not to be analysed, when nothing of its region is
// left, or when the search finds no reading.
CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::AnalyseIncutLayout(const CTextColumnIncut& incut,
                                                                                 const Rgn::CRegion& region,
                                                                                 const Rgn::CRegion& headerRegion,
                                                                                 const Rgn::CRegion& footerRegion) {
    if (incut.reserved & IncutNotAnalysedFlag) {
        return CDocumentModelInstancePtr();
    }
    const CDocumentModelContext& context = Context();
    Rgn::CRegion nestedRegion;
    Rgn::Intersect(nestedRegion, context.Region, region);
    nestedRegion = Minus(Minus(nestedRegion, headerRegion), footerRegion);
    if (nestedRegion.IsEmpty()) {
        return CDocumentModelInstancePtr();
    }
    // The nested region must be strictly smaller than the current one. The search below may again
    // try a multi-column reading, and on an equal region it would be set the same task it was
    // started from.
    if (nestedRegion.IsEqual(context.Region) || !context.Region.Contains(nestedRegion)) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1698);
        return CDocumentModelInstancePtr();
    }
    CDocumentModelContext nested = context;
    nested.SetRegion(nestedRegion);
    // A picture read as one with its caption would take the caption's text in.
    nested.AllowedModels = LA7Blocks | MultyColumn | SingleColumn;
    if ((incut.reserved & IncutWithCaptionFlag) == 0) {
        nested.AllowedModels |= OnePicture;
    }
    nested.ModeFlags |= 0x21;
    CLayoutDocumentModelGenerator search(context.Page);
    search.InitOnce(nested, nullptr);
    // The first instance is taken whatever its quality; there is no minimum level here as there is
    // in AnalyseRectLayout.
    return search.GetNextInstance();
}
