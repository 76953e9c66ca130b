/*
 * Reconciles the top level of the legacy tree with the words and pictures the page supplies.
 * Correct first appends the supplied words that existing content does not cover, then gathers the
 * pictures of both sources into one region and splits it into connected areas, dropping those that
 * meet text. The remaining areas travel as records sorted from the top: MatchPictures sets a
 * record's owner when a tree picture takes the area, and AddNewPictures makes pictures from
 * records still without an owner. Matching therefore has to run before adding, and it relies on
 * the sort order.
 */
#include "Models/Legacy/DocumentCorrectorByXObjects.h"

#include <algorithm>

#include "Models/Legacy/LegacyResult.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

// Tells the objects supplied by the page; among these, class bit 0x1 separates the pictures from
// the words.
constexpr std::uint32_t SuppliedBit = 0x40000000;

Rgn::CRegion RectRegion(const CDocumentObject& node) { return Rgn::CRegion(node.Rect().ToRect()); }

// The target goes in as a copy as well, so that Unite does not read the region it is writing.
void AddTo(Rgn::CRegion& target, const Rgn::CRegion& part) { Unite(target, Rgn::CRegion(target), part); }

// The union over the root's children: by shape for the kinds in shapeKinds, by
// rectangle for those in rectKinds (bit masks of kinds); a group is an internal error.
Rgn::CRegion CollectRegion(const CDocumentObject& root, unsigned shapeKinds, unsigned rectKinds, int errorLine) {
    Rgn::CRegion region;
    for (const CDocumentObject* n = root.First(); n != nullptr; n = n->Next()) {
        if (n->Kind() == DOK_Group) {
            OX_INTERNAL_ERROR_AT("DocumentCorrectorByXObjects", errorLine);
            continue;
        }
        // A kind in neither mask adds nothing, so DOK_Other objects such as rules do not count as
        // content and cannot hide a supplied word.
        const unsigned bit = 1u << n->Kind();
        if ((shapeKinds & bit) != 0) {
            AddTo(region, DocumentObjectRegion(*n));
        } else if ((rectKinds & bit) != 0) {
            AddTo(region, RectRegion(*n));
        }
    }
    return region;
}

constexpr unsigned KindBit(int kind) { return 1u << kind; }

// The target is emptied first, so it must not be the same array as the source.
void CopyRects(const OxObj::CArray<OxObj::CRect>& rects, OxObj::CArray<OxObj::CRect>& target) {
    target.SetSize(0);
    for (int i = 0; i < rects.Size(); i++) {
        target.Add(rects[i]);
    }
}

} // namespace

Rgn::CRegion ContentRegion(const CDocumentObject& root) {
    return CollectRegion(root, KindBit(DOK_TextBlock) | KindBit(DOK_Picture),
                         KindBit(DOK_TextFragment) | KindBit(DOK_Table), 54);
}

Rgn::CRegion PictureRegion(const CDocumentObject& root) { return CollectRegion(root, KindBit(DOK_Picture), 0, 78); }

Rgn::CRegion TextRegion(const CDocumentObject& root) {
    return CollectRegion(root, KindBit(DOK_TextBlock), KindBit(DOK_TextFragment) | KindBit(DOK_Table), 104);
}

void CDocumentCorrectorByXObjects::Correct(CDocumentObject* root) {
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentCorrectorByXObjects", 148);
        return;
    }
    // The order matters: objects appended here are already among the root's children when
    // RebuildPictures collects the text that pictures must keep clear of.
    AddUncoveredTextObjects(*root);
    RebuildPictures(*root);
}

void CDocumentCorrectorByXObjects::AddUncoveredTextObjects(CDocumentObject& root) {
    // Taken once before the loop, so an object added below does not cover the next one: two
    // supplied words that overlap each other are both added.
    const Rgn::CRegion content = ContentRegion(root);
    for (const CImageObject* object = supplied.First(); object != nullptr; object = object->Next()) {
        const auto* x = dynamic_cast<const COldImageObject*>(object);
        if (x == nullptr || !x->ClassBits().HasAll(SuppliedBit) || x->ClassBits().HasAny(0x1) ||
            x->Intersects(content)) {
            continue;
        }
        root.AddLast(new CDocumentObject(*x));
    }
}

void CDocumentCorrectorByXObjects::RebuildPictures(CDocumentObject& root) {
    const Rgn::CRegion text = TextRegion(root);
    Rgn::CRegion pictures = PictureRegion(root);
    Rgn::CRegion suppliedPictures;
    for (const CImageObject* object = supplied.First(); object != nullptr; object = object->Next()) {
        const auto* x = dynamic_cast<const COldImageObject*>(object);
        if (x == nullptr || !x->ClassBits().HasAll(SuppliedBit)) {
            OX_INTERNAL_ERROR_AT("DocumentCorrectorByXObjects", 196);
            continue;
        }
        // A supplied picture that meets text is left out here, before the union, so it cannot
        // enlarge or join tree pictures that are free of text.
        if (x->ClassBits().HasAny(0x1) && !x->Intersects(text)) {
            AddTo(suppliedPictures, Rgn::CRegion(x->Rect().ToRect()));
        }
    }
    AddTo(pictures, suppliedPictures);
    OxObj::CArray<Rgn::CRegion> components;
    pictures.SplitIntoComponents(components);
    // Each component is replaced by its hull, which may reach into a neighbour's hull. The hulls
    // are therefore united and split a second time, so that overlapping ones end up as one area
    // instead of two competing records.
    Rgn::CRegion hulls;
    for (int i = 0; i < components.Size(); i++) {
        OxObj::CArray<OxObj::CRect> hull;
        components[i].GetConnectedBandHull(hull);
        AddTo(hulls, Rgn::CRegion(hull));
    }
    OxObj::CArray<Rgn::CRegion> areas;
    hulls.SplitIntoComponents(areas);
    OxObj::CArray<Rgn::CRegion> free;
    for (int i = 0; i < areas.Size(); i++) {
        // The text test is repeated because a hull can cover text its component did not touch. An
        // area dropped here gets no record, so a tree picture that meets no other area keeps its
        // old shape.
        if (!areas[i].Intersects(text)) {
            free.Add(areas[i]);
        }
    }
    std::vector<CPictureRegionRecord> records = MakeRegionRecords(free);
    MatchPictures(root, records);
    AddNewPictures(root, records);
}

std::vector<CPictureRegionRecord> MakeRegionRecords(const OxObj::CArray<Rgn::CRegion>& components) {
    std::vector<CPictureRegionRecord> records;
    for (int i = 0; i < components.Size(); i++) {
        CPictureRegionRecord record;
        record.region = components[i];
        record.rect = CRectangularArea::FromRect(components[i].GetBoundingRect());
        records.push_back(std::move(record));
    }
    // MatchPictures stops its search at the first record that starts below the picture, which is
    // correct only in this order.
    std::stable_sort(records.begin(), records.end(), [](const CPictureRegionRecord& a, const CPictureRegionRecord& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return records;
}

void MatchPictures(CDocumentObject& root, std::vector<CPictureRegionRecord>& records) {
    // Collected before anything is changed, because merging deletes pictures and would break a
    // walk along the sibling links.
    std::vector<CDocumentObject*> pictures;
    for (CDocumentObject* n = root.First(); n != nullptr; n = n->Next()) {
        if (n->Kind() == DOK_Picture) {
            pictures.push_back(n);
        }
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](const CDocumentObject* a, const CDocumentObject* b) {
        return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    std::size_t j = 0;
    for (CDocumentObject* q : pictures) {
        // Both lists are sorted by top, so a record ending above this picture also ends above the
        // later ones and j never moves back. For a picture from 100 to 200, a record from 0 to 80
        // is passed for good, one from 90 to 150 is tested, and one starting at 210 ends the inner
        // loop.
        while (j < records.size() && q->top >= records[j].rect.bottom) {
            j++;
        }
        const Rgn::CRegion shape = DocumentObjectRegion(*q);
        for (std::size_t i = j; i < records.size() && records[i].rect.top < q->bottom; i++) {
            CPictureRegionRecord& r = records[i];
            if (!r.region.Intersects(shape)) {
                continue;
            }
            if (r.owner != nullptr) {
                if (r.owner == q) {
                    OX_INTERNAL_ERROR_AT("DocumentCorrectorByXObjects", 297);
                    break;
                }
                // The area already has its picture, whose rectangles describe the whole area, so
                // only the children have to move. Detach makes First return the next child, and
                // the move comes before the deletion so that the children keep a living parent.
                while (CDocumentObject* child = q->First()) {
                    child->Detach();
                    r.owner->AddLast(child);
                }
                delete q;
            } else {
                OxObj::CArray<OxObj::CRect> shapeRects;
                if (q->RegionRects().GetSize() > 0) {
                    CopyRects(q->RegionRects(), shapeRects);
                } else {
                    shapeRects.Add(q->Rect().ToRect());
                }
                // A picture whose own shape is no stack stays as it is and leaves the record
                // without an owner, open to a later picture or to AddNewPictures.
                if (IsStackedChain(shapeRects)) {
                    OxObj::CArray<OxObj::CRect> rects;
                    r.region.GetRects(rects);
                    CopyRects(rects, q->RegionRects());
                    q->SetRect(r.rect);
                    r.owner = q;
                }
            }
            // A picture is settled by the first area it meets. Leaving the loop is also required
            // after a merge, since the loop condition would read the deleted picture.
            break;
        }
    }
}

void AddNewPictures(CDocumentObject& root, const std::vector<CPictureRegionRecord>& records) {
    for (const CPictureRegionRecord& r : records) {
        if (r.owner != nullptr) {
            continue;
        }
        OxObj::CArray<OxObj::CRect> rects;
        r.region.GetRects(rects);
        if (!IsStackedChain(rects)) {
            continue;
        }
        auto* picture = new CDocumentObject(DOK_Picture);
        picture->SetRect(r.rect);
        CopyRects(rects, picture->RegionRects());
        root.AddLast(picture);
    }
}

} // namespace LA7
