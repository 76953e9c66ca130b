// The passes of the picture builder before, between and after its two merge passes.

#include <algorithm>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7Pictures/BoxesBuilder.h"
#include "Legacy/La7Pictures/PictureTerms.h"
#include "OxObj/Exception.h"
#include "Page/La7PagePictures/PicBuild.h"

namespace LA7 {

using namespace PictureTerms;

namespace {

constexpr char SourceName[] = "PicBuild";
constexpr std::uint32_t HorizontalPageRuleClass = 0x10000000;
constexpr std::uint32_t VerticalPageRuleClass = 0x20000000;

void SortRules(OxObj::CArray<const COldImageObject*>& rules) {
    std::stable_sort(rules.begin(), rules.end(), [](const COldImageObject* a, const COldImageObject* b) {
        return a->top < b->top || (a->top == b->top && a->left < b->left);
    });
}

// Clones and originals are different objects, so pieces are matched by value. Parts and statistics
// are not compared, and two distinct objects with equal rectangle and class count as the same.
bool SameRectAndClass(const COldImageObject& a, const COldImageObject& b) {
    return a.Rect() == b.Rect() &&
           static_cast<std::uint32_t>(a.ClassBits()) == static_cast<std::uint32_t>(b.ClassBits());
}

// Moves an object (or each of its parts, deleting it) to the separators when it is a
// separator, else to the rejected list.
void Dissolve(COldImageObject* picture, CImageObjectList& separators, CImageObjectList& rejected) {
    const auto send = [&](CImageObject* o) {
        o->Detach();
        (Old(o).ClassBits().HasAny(SeparatorClasses) ? separators : rejected).AddLast(o);
    };
    if (picture->Parts().IsEmpty()) {
        send(picture);
        return;
    }
    while (!picture->Parts().IsEmpty()) {
        send(picture->Parts().First());
    }
    delete picture;
}

} // namespace

// Counts the direct parts by kind and answers true for any table, for two lines, or for three
// lines and flat words together. Otherwise the counts left at the end decide. A group without
// parts also gives true, because nonSeparators stays 0.
bool PartsLookLikeText(const COldImageObject& group) {
    int nonSeparators = 0;
    int lines = 0;
    int flat = 0;
    int others = 0;
    for (const CImageObject* node = group.Parts().First(); node != nullptr; node = CImageObjectList::Next(node)) {
        const CImageObjectClassBits c = Old(node).ClassBits();
        if (c.HasAny(TableClass)) {
            return true;
        }
        if (!c.HasAny(SeparatorClasses)) {
            nonSeparators++;
        }
        const bool elongated = !c.HasAny(SpecialShapeClass) && node->Width() > 4 * node->Height();
        const bool line = c.HasAll(TextBlockClass) || (c.HasAny(LineClasses) && elongated);
        if (line) {
            lines++;
        } else if (c.HasAny(WordClasses) && elongated) {
            flat++;
        }
        if (!line && !c.HasAny(WordClasses | SeparatorClasses | 0x4000 | TableClass)) {
            others++;
        }
        if (lines >= 2 || lines + flat >= 3) {
            return true;
        }
    }
    // At most one part that is no separator, one odd part beside some text, or text in all but one
    // part still reads as text. One line and two odd parts fail: nonSeparators is 3, others 2 and
    // textual 1.
    const int textual = lines + flat;
    return nonSeparators <= 1 || (others == 1 && textual >= 1) || (textual > 0 && textual == nonSeparators - 1);
}

// Readies the lists for the merge passes. FindBoxPictures goes first because it fills boxes, on
// which the saving of groups depends. Its pictures wait in a list of their own until both text
// tests are done, so those tests neither judge them nor count them. objects must come in sorted by
// top, since the tests stop at the first object below the picture.
void CPictureBuilder::Prepare() {
    CImageObjectList boxPictures;
    FindBoxPictures(boxPictures);
    if (!boxes.IsEmpty()) {
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (!Old(o).Parts().IsEmpty()) {
                savedGroups.AddLast(o->Clone(false));
            }
        }
        MoveObjectsOfClass(separators, objects, BlackRuleClasses);
    }
    for (CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(PictureClass)) {
            EnsureOutline(*static_cast<COldImageObject*>(o));
        }
    }
    // Pictures that carry light-on-dark or supplied text go back to the text.
    std::vector<COldImageObject*> pictures;
    for (CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(PictureClass)) {
            pictures.push_back(static_cast<COldImageObject*>(o));
        }
    }
    for (COldImageObject* picture : pictures) {
        if (objects.HasChild(picture) && IsTextOverPicture(*picture)) {
            RemoveTextOverPicture(picture);
        }
    }
    for (COldImageObject* picture : pictures) {
        // A picture rejected by the loop above is no longer in objects; without the membership
        // check it would be judged again and could be added to rejected a second time.
        if (objects.HasChild(picture) && IsTextHeavy(*picture)) {
            picture->Detach();
            rejected.AddLast(picture);
        }
    }
    SortObjectsByTopLeft(rejected);
    objects.AddListLast(boxPictures);
    SortObjectsByTopLeft(objects);
}

// The boxes that the page's rules enclose become pictures of their own, unless they
// hold real paragraphs (a ruled table of text) or lie on a table.
void CPictureBuilder::FindBoxPictures(CImageObjectList& boxPictures) {
    OxObj::CArray<const COldImageObject*> horizontalRules;
    OxObj::CArray<const COldImageObject*> verticalRules;
    const auto collect = [&](const CImageObjectList& list, std::uint32_t horizontal, std::uint32_t vertical) {
        for (const CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            if (Old(o).ClassBits().HasAny(horizontal)) {
                horizontalRules.Add(&Old(o));
            }
            if (Old(o).ClassBits().HasAny(vertical)) {
                verticalRules.Add(&Old(o));
            }
        }
    };
    collect(sourceObjects.List(1), HorizontalPageRuleClass, VerticalPageRuleClass);
    collect(separators, HorizontalRuleClass, VerticalRuleClass);
    SortRules(horizontalRules);
    SortRules(verticalRules);
    if (!boxes.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(SourceName, 1077);
    }
    OxObj::CArray<CRectangularArea> gridBoxes;
    CBoxesBuilder(horizontalRules, verticalRules).Run(boxes, gridBoxes);

    // A text block counts when it lies wholly in the box and has at least four lines, or two when
    // it is inverted. A block that sticks out of the box does not keep it from becoming a picture.
    const auto holdsParagraphs = [&](const CRectangularArea& box) {
        for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
            const COldImageObject& x = Old(o);
            if (!x.ClassBits().HasAll(TextBlockClass) || !Contains(box, x)) {
                continue;
            }
            const int lines = CountObjectsOfClass(x.Parts(), LineClasses);
            if ((x.ClassBits().HasAll(InvertedClass) && lines >= 2) || lines >= 4) {
                return true;
            }
        }
        return false;
    };
    // Runs from the end because DeleteAt shifts the later entries down. At resolution 300, boxes
    // narrower than 30 are dropped.
    for (int i = boxes.Size() - 1; i >= 0; i--) {
        if (boxes[i].Width() < resolution / 10 || holdsParagraphs(boxes[i])) {
            boxes.DeleteAt(i);
        }
    }
    for (const CRectangularArea& box : boxes) {
        // One table must cover more than half of the box; shares of several tables are not added
        // up. Such a box gets no picture yet stays in boxes, so DissolveBoxedTextGroups and
        // IsBoxPicture still see it.
        bool onTable = false;
        for (const CImageObject* o = objects.First(); o != nullptr && !onTable; o = CImageObjectList::Next(o)) {
            onTable = Old(o).ClassBits().HasAny(TableClass) &&
                      2LL * CRectangularArea::IntersectionOf(*o, box).Area() > box.Area();
        }
        if (onTable) {
            continue;
        }
        auto* picture = new COldImageObject(box);
        picture->ClassBitsForUpdate() = PictureClass;
        // The picture is made from a bare rectangle, so it is described as solid black with one
        // run per row and per column: 200 by 100 gives 20000 black, 100 horizontal and 200
        // vertical runs. IsSparse then answers false at its first test.
        CComponentStatistics statistics;
        statistics.blackPixels = box.Area();
        statistics.horizontalRuns = box.Height();
        statistics.verticalRuns = box.Width();
        statistics.maximum = static_cast<std::int16_t>(box.Width());
        picture->SetStatistics(statistics);
        EnsureOutline(*picture);
        boxPictures.AddLast(picture);
    }
}

// Light-on-dark text covers much of the picture, or the picture is mostly one of the
// page's dark zones.
bool CPictureBuilder::IsTextOverPicture(const COldImageObject& x) const {
    long long lightText = 0;
    for (const CImageObject* o = objects.First(); o != nullptr && o->top < x.bottom; o = CImageObjectList::Next(o)) {
        if (o != &x && Old(o).ClassBits().HasAny(TextObjectClasses) && Old(o).ClassBits().HasAll(InvertedClass) &&
            o->IntersectsVertically(x, 0)) {
            lightText += CRectangularArea::IntersectionOf(*o, x).Area();
        }
    }
    // The width is capped at four heights, so a long strip needs less light text: at 1000 by 100,
    // a is 40000 and more than 10000 of light text decides at once.
    const long long a = static_cast<long long>(x.Height()) * std::min(x.Width(), 4 * x.Height());
    if (4 * lightText > a) {
        return true;
    }
    if (100 * lightText < 4 * squaredResolution) {
        return false;
    }
    long long zones = 0;
    for (const CImageObject* z = sourceObjects.List(9).First(); z != nullptr; z = CImageObjectList::Next(z)) {
        if (z != &x) {
            zones += CRectangularArea::IntersectionOf(*z, x).Area();
        }
    }
    const long long black = x.Statistics().blackPixels;
    if (5 * lightText < squaredResolution && 20 * lightText < std::max(black, zones)) {
        return false;
    }
    // Either the zones fill much of the capped area and of the black, or they nearly match the
    // black alone. With a 40000 and black 30000, zones of 25000 pass the first pair: 125000 >
    // 120000 and 100000 > 90000.
    return (5 * zones > 3 * a && 4 * zones > 3 * black) || 8 * zones > 7 * black;
}

// Moves the picture whole to rejected, after clearing the debris around it: small inverted objects
// are deleted, and other small ones lying on its region are rejected. Larger text stays in
// objects, now free of the picture.
void CPictureBuilder::RemoveTextOverPicture(COldImageObject* x) {
    const bool legacyOnly = TestSessionParamsFlag();
    const int margin = resolution / 10;
    const int smallHeight = legacyOnly ? resolution / 16 : 6 * resolution / 72;
    const int smallWidth = legacyOnly ? resolution / 10 : resolution / 2;
    EnsureOutline(*x);
    for (CImageObject* node = objects.First(); node != nullptr;) {
        CImageObject* next = CImageObjectList::Next(node);
        const COldImageObject& y = Old(node);
        if (node != x && node->right > x->left - margin && node->left < x->right + margin &&
            node->IntersectsVertically(*x, 0) && y.ClassBits().HasAny(AbsorbableClasses)) {
            if (y.ClassBits().HasAll(InvertedClass)) {
                if (y.Height() < smallHeight && y.Width() < smallWidth) {
                    delete node;
                }
            } else if (!legacyOnly && 9LL * y.Area() < 10 * x->RegionRects().IntersectionArea(y.ToRect()) &&
                       y.MaxSide() < resolution / 2) {
                node->Detach();
                rejected.AddLast(node);
            }
        }
        node = next;
    }
    x->Detach();
    rejected.AddLast(x);
    SortObjectsByTopLeft(rejected);
}

// A supplied picture lying mostly on text.
bool CPictureBuilder::IsTextHeavy(const COldImageObject& x) const {
    if (!x.ClassBits().HasAny(PictureClass) || !x.ClassBits().HasAny(SuppliedClass)) {
        return false;
    }
    long long significant = 0;
    long long other = 0;
    for (const CImageObject* o = objects.First(); o != nullptr && o->top < x.bottom; o = CImageObjectList::Next(o)) {
        if (o == &x) {
            continue;
        }
        const long long overlap = x.Rect().GetIntersectionArea(o->Rect(), 0, 0);
        (Old(o).ClassBits().HasAny(SignificantClasses) ? significant : other) += overlap;
    }
    // Significant objects must cover over 40 percent of the picture and outweigh the rest
    // sevenfold. For an area of 1000, 401 significant passes with 57 of other overlap (399) but
    // not with 58 (406).
    return 5 * significant > 2LL * x.Area() && significant > 7 * other;
}

// The match is exact, so a box picture whose rectangle has grown in a merge is no longer
// recognised.
bool CPictureBuilder::IsBoxPicture(const CImageObject& x) const {
    if (!Old(&x).ClassBits().HasAny(PictureClass)) {
        return false;
    }
    return std::any_of(boxes.begin(), boxes.end(), [&](const CRectangularArea& box) { return box == x.Rect(); });
}

// Groups merged around a ruled box of text go back to their pieces (the rules to the
// separators); groups saved before the passes whose pieces all come back are restored.
void CPictureBuilder::DissolveBoxedTextGroups() {
    // Callers must check that boxes exist; Prepare likewise fills savedGroups only when they do.
    if (boxes.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(SourceName, 1035);
    }
    CImageObjectList taken;
    for (CImageObject* node = objects.First(); node != nullptr;) {
        CImageObject* next = CImageObjectList::Next(node);
        auto& p = *static_cast<COldImageObject*>(node);
        const bool holdsBox =
                std::any_of(boxes.begin(), boxes.end(), [&](const CRectangularArea& box) { return Contains(p, box); });
        if (p.ClassBits().HasAny(PictureClass) && holdsBox && PartsLookLikeText(p)) {
            for (CImageObject* part = p.Parts().First(); part != nullptr;) {
                CImageObject* nextPart = CImageObjectList::Next(part);
                // A box picture was made up from the rules and stands for no object of the page,
                // so it is deleted instead of being set loose with the real pieces.
                if (IsBoxPicture(*part)) {
                    delete part;
                }
                part = nextPart;
            }
            node->Detach();
            taken.AddLast(node);
        }
        node = next;
    }
    if (taken.IsEmpty()) {
        return;
    }
    CImageObjectList loose;
    while (!taken.IsEmpty()) {
        auto* group = static_cast<COldImageObject*>(taken.First());
        group->Detach();
        // Nothing may be left after the box pictures went. A picture that never had parts also
        // ends here, since PartsLookLikeText accepts an empty group.
        if (group->Parts().IsEmpty()) {
            delete group;
            continue;
        }
        while (!group->Parts().IsEmpty()) {
            CImageObject* part = group->Parts().First();
            part->Detach();
            (Old(part).ClassBits().HasAny(SeparatorClasses) ? separators : loose).AddLast(part);
        }
        delete group;
    }
    // A saved group returns when each of its parts finds its own loose piece of equal rectangle
    // and class inside the group. Claimed pieces are skipped, so two identical parts need two
    // pieces.
    for (CImageObject* node = savedGroups.First(); node != nullptr;) {
        CImageObject* next = CImageObjectList::Next(node);
        const COldImageObject& saved = Old(node);
        std::vector<CImageObject*> matches;
        for (const CImageObject* part = saved.Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
            CImageObject* match = nullptr;
            for (CImageObject* l = loose.First(); l != nullptr && match == nullptr; l = CImageObjectList::Next(l)) {
                if (SameRectAndClass(Old(l), Old(part)) && Contains(saved, *l) &&
                    std::find(matches.begin(), matches.end(), l) == matches.end()) {
                    match = l;
                }
            }
            if (match == nullptr) {
                // An empty list stands for failure, so the pieces found so far stay loose. A saved
                // group without parts leaves it empty too and is not restored.
                matches.clear();
                break;
            }
            matches.push_back(match);
        }
        if (!matches.empty()) {
            // The saved copy brings its own parts, so the loose pieces would otherwise be there
            // twice. The restored group joins loose and can itself be matched as a part of a later
            // saved group.
            for (CImageObject* match : matches) {
                delete match;
            }
            node->Detach();
            loose.AddLast(node);
        }
        node = next;
    }
    for (CImageObject* l = loose.First(); l != nullptr; l = CImageObjectList::Next(l)) {
        if (Old(l).ClassBits().HasAny(PictureClass)) {
            EnsureOutline(*static_cast<COldImageObject*>(l));
        }
    }
    objects.AddListLast(loose);
    SortObjectsByTopLeft(objects);
    SortObjectsByTopLeft(separators);
}

// Inverted objects must be about twice as large to count. With resolution 300 and
// squaredResolution 90000, a normal object needs a width over 75 and an area over 5625, an
// inverted one over 150 and 11250.
bool CPictureBuilder::IsSignificant(const COldImageObject& x) const {
    if (!x.ClassBits().HasAny(SignificantClasses)) {
        return false;
    }
    const long long area = x.Area();
    if (x.ClassBits().HasAll(InvertedClass)) {
        return x.Width() > resolution / 2 && 8 * area > squaredResolution;
    }
    return x.Width() > resolution / 4 && 16 * area > squaredResolution;
}

bool CPictureBuilder::IsSparse(const COldImageObject& x) const {
    const long long area = x.Area();
    const long long black = x.Statistics().blackPixels;
    const long long rowRuns = x.Statistics().horizontalRuns;
    const long long columnRuns = x.Statistics().verticalRuns;
    if (4 * black >= area) {
        return false;
    }
    // Many short runs both ways: a texture, not a sparse drawing.
    if (columnRuns + rowRuns >= (x.Height() + x.Width()) * 5LL / 4 && 8 * rowRuns >= 9LL * x.Height() &&
        8 * columnRuns >= 9LL * x.Width()) {
        return false;
    }
    const long long longest = std::max(x.Width(), x.Height());
    const long long shortest = std::min(x.Width(), x.Height());
    // Compares the average white per horizontal run with the picture's size. At 400 by 100 with
    // 2000 black, 150 row runs and 300 column runs, 38000 / 150 is 253, above 200, so it is
    // sparse; 200 row runs give 190 and it is not. Zero runs are caught before the division.
    return rowRuns == 0 || (area - black) / rowRuns > std::max(longest / 2, shortest);
}

bool CPictureBuilder::IsBadPicture(const COldImageObject& x) const {
    if (4 * x.Width() < x.Height() || IsSparse(x)) {
        return true;
    }
    const long long large = 4 * squaredResolution / 5;
    long long covered = 0;
    long long coveredByLarge = 0;
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (o == &x || !IsSignificant(Old(o)) || !o->Intersects(x)) {
            continue;
        }
        const long long overlap = x.RegionRects().IntersectionArea(o->ToRect());
        covered += overlap;
        if (o->Area() > large) {
            coveredByLarge += overlap;
        }
    }
    const long long e = std::max(1LL, x.RegionRects().Area());
    const long long r2 = squaredResolution;
    // Any of three shares condemns the picture: over a quarter under significant objects, over 14
    // percent under large ones, or over 5 percent when that is also above ten r2. With r2 90000
    // the last matters for regions above about 6.4 million, where 14 percent exceeds 900000.
    if (4 * covered > e || 100 * coveredByLarge > 14 * e ||
        (100 * coveredByLarge > 5 * e && coveredByLarge > 10 * r2)) {
        return true;
    }
    const CImageSrc& source = sourceObjects.ImageSource();
    const long long page = static_cast<long long>(source.ReducedWidth()) * source.ReducedHeight();
    return 4 * page < 5LL * x.Area() && 100 * coveredByLarge > 3 * e && coveredByLarge > 2 * r2;
}

void CPictureBuilder::RejectBadPictures(CImageObjectList& list) {
    // The address tells the two uses apart, so the member list itself must be passed; a copy of it
    // would have its pictures dissolved instead of deleted.
    const bool firstPassCopies = &list == &firstPassPictures;
    for (CImageObject* node = list.First(); node != nullptr;) {
        CImageObject* next = CImageObjectList::Next(node);
        auto* picture = static_cast<COldImageObject*>(node);
        if (picture->ClassBits().HasAny(PictureClass)) {
            EnsureOutline(*picture);
            if (IsBadPicture(*picture)) {
                // A bad first-pass copy just never comes back: its pieces live on in
                // the object list or the rejected list already.
                if (firstPassCopies) {
                    delete picture;
                } else {
                    Dissolve(picture, separators, rejected);
                }
            }
        }
        node = next;
    }
    SortObjectsByTopLeft(rejected);
    SortObjectsByTopLeft(separators);
}

// Removes at most one match, so a piece listed twice loses one entry per call, and does nothing
// when there is none. It returns at once because the deleted node can't be used to go on.
void CPictureBuilder::DeleteMatching(CImageObjectList& list, const COldImageObject& object) {
    for (CImageObject* node = list.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        if (SameRectAndClass(Old(node), object)) {
            delete node;
            return;
        }
    }
}

// First-pass pictures that no current picture holds come back, instead of the pieces
// of the larger pictures that were dissolved.
void CPictureBuilder::RestoreFirstPassPictures() {
    while (!firstPassPictures.IsEmpty()) {
        auto* copy = static_cast<COldImageObject*>(firstPassPictures.First());
        copy->Detach();
        bool held = false;
        for (const CImageObject* o = objects.First(); o != nullptr && !held; o = CImageObjectList::Next(o)) {
            held = Old(o).ClassBits().HasAny(PictureClass) && Contains(*o, *copy);
        }
        if (held) {
            delete copy;
            continue;
        }
        // The copy has parts of its own; the same pieces left in separators or rejected by
        // dissolved pictures are deleted, or they would exist twice. They get there through
        // Dissolve, so RejectBadPictures has to run before this.
        for (const CImageObject* part = copy->Parts().First(); part != nullptr; part = CImageObjectList::Next(part)) {
            DeleteMatching(Old(part).ClassBits().HasAny(SeparatorClasses) ? separators : rejected, Old(part));
        }
        objects.AddLast(copy);
    }
    SortObjectsByTopLeft(objects);
}

bool CPictureBuilder::ShouldAbsorb(const COldImageObject& c, const COldImageObject& x) const {
    if (!x.ClassBits().HasAny(AbsorbableClasses | ExcludedClass)) {
        return false;
    }
    if (Contains(c, x) && !x.ClassBits().HasAll(TextBlockClass) && !x.ClassBits().HasAny(LineClasses) &&
        x.Width() < 8 * x.Height()) {
        return true;
    }
    const bool whole = x.Parts().IsEmpty();
    const long long d = whole ? x.Area() : TotalAreaOfClass(x.Parts(), AllClassBits);
    const long long f =
            whole ? c.RegionRects().IntersectionArea(x.ToRect()) : PartsIntersectionAreaWithRects(x, c.RegionRects());
    // The larger the object, the more of it must lie on the picture. With squaredResolution 90000,
    // 8000 needs over 4000 on the region, 10000 over 7500 and 20000 over 18000.
    if (10 * d < squaredResolution) {
        return d < 2 * f;
    }
    if (5 * d < squaredResolution) {
        return 3 * d < 4 * f;
    }
    return 9 * d < 10 * f;
}

// Every picture takes in the small text objects lying on it (its own lettering).
void CPictureBuilder::TakeInSmallObjects() {
    for (CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        auto& c = *static_cast<COldImageObject*>(node);
        if (!c.ClassBits().HasAny(PictureClass)) {
            continue;
        }
        EnsureOutline(c);
        bool took = false;
        // c.bottom is read anew at each step, so once the picture grows, objects further down come
        // into reach; those already passed are not tried again.
        for (CImageObject* xNode = objects.First(); xNode != nullptr && xNode->top < c.bottom;) {
            CImageObject* next = CImageObjectList::Next(xNode);
            auto* x = static_cast<COldImageObject*>(xNode);
            if (x == &c || x->ClassBits().HasAll(ExcludedClass) ||
                10LL * CRectangularArea::IntersectionOf(c, *x).Area() < 9LL * x->Area()) {
                xNode = next;
                continue;
            }
            if (ShouldAbsorb(c, *x)) {
                // Has to run while c still has its own rectangle and statistics, before x is added
                // and they change.
                GiveSelfAsPart(c);
                x->Detach();
                c.Parts().AddLast(x);
                // An inverted object becomes a part but neither widens the picture nor adds to its
                // statistics.
                if (!x->ClassBits().HasAll(InvertedClass)) {
                    c.SetRect(CRectangularArea::UnionOf(c, *x));
                    CComponentStatistics statistics = c.Statistics();
                    statistics.Merge(x->Statistics());
                    c.SetStatistics(statistics);
                }
                took = true;
            } else if (x->ClassBits().HasAll(TableClass) &&
                       10 * c.RegionRects().IntersectionArea(x->ToRect()) > 9LL * x->Area()) {
                MergeIntoPicture(c, x);
            }
            xNode = next;
        }
        if (took) {
            SortObjectsByTopLeft(c.Parts());
        }
    }
}

} // namespace LA7
