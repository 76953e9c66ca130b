/*
 * Tidies the flat object list of a built block in a fixed sequence of steps that share the root's
 * objects and separators and a list of loose objects. Flat objects out in the margins are set
 * aside and rules inside text deleted; then the dropped objects return and lines are built again
 * over the whole list. After that, leftover marks are moved out, line pieces joined and paragraphs
 * split. Objects set aside are moved, not copied, so an object is in one list at a time.
 */
#include "Models/Legacy/BuilderPostBuild.h"

#include <algorithm>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Legacy/La7/LayoutBuilder.h"
#include "Legacy/La7Cuts/ParagraphSplitter.h"

namespace LA7 {

namespace {

// Gives null for an object of another type; callers skip those.
COldImageObject* Old(CImageObject* object) { return dynamic_cast<COldImageObject*>(object); }

// Right and bottom edges are exclusive, so a centre lying exactly on them counts as outside.
bool CentreInside(const CRectangularArea& o, const CRectangularArea& container) {
    const int cx = (o.left + o.right) / 2;
    const int cy = (o.top + o.bottom) / 2;
    return container.left <= cx && cx < container.right && container.top <= cy && cy < container.bottom;
}

// Moves the root objects the test picks to the loose objects.
template <class F>
void MoveObjects(CImageObjectList& objects, CImageObjectList& target, F&& picks) {
    // The successor is read before the move, because AddLast links the object into the other list.
    CImageObject* object = objects.First();
    while (object != nullptr) {
        CImageObject* next = object->Next();
        COldImageObject* o = Old(object);
        if (o != nullptr && picks(*o)) {
            target.AddLast(o);
        }
        object = next;
    }
}

} // namespace

// The order matters: dropped objects join the root only in RebuildDroppedLines, so the two steps
// before it do not see them, and marks are sorted out on the rebuilt lines.
void PostBuild(CRXYCBlock& root, CImageObjectList& looseObjects, CImageObjectList& dropped,
               const CBuilderSwitches& switches) {
    RemoveMarginPictures(root, looseObjects, switches);
    RemoveRulesInText(root);
    RebuildDroppedLines(root, looseObjects, dropped);
    SortOutMarks(root, looseObjects);
    JoinLinePieces(root);
    SplitParagraphs(root);
}

void RemoveMarginPictures(CRXYCBlock& root, CImageObjectList& looseObjects, const CBuilderSwitches& switches) {
    // This bit is cleared on the root's objects even when the function then returns without moving
    // anything.
    for (CImageObject* object = root.objects.First(); object != nullptr; object = object->Next()) {
        if (COldImageObject* o = Old(object)) {
            o->ClassBitsForUpdate() = CImageObjectClassBits(o->ClassBits() & ~0x80000u);
        }
    }
    const bool anyEdge = switches.leftEdge || switches.topEdge || switches.rightEdge || switches.bottomEdge;
    if (TestSessionParamsFlag() || !anyEdge) {
        return;
    }
    // The union of the objects with these bits is the area against which the margins are judged.
    CRectangularArea u;
    for (CImageObject* object = root.objects.First(); object != nullptr; object = object->Next()) {
        const COldImageObject* o = Old(object);
        if (o != nullptr && o->ClassBits().HasAny(0x41200 | 0x20000)) {
            u.Union(u, o->Rect());
        }
    }
    MoveObjects(root.objects, looseObjects, [&](const COldImageObject& o) {
        // Only objects more than four times as wide as high go on: at height 20, a width of 100
        // qualifies and 80 does not.
        if (!o.ClassBits().HasAll(0x1) || o.ClassBits().HasAll(0x40000000) || 4 * o.Height() >= o.Width()) {
            return false;
        }
        if (CentreInside(o.Rect(), u)) {
            return false;
        }
        const int cx = (o.left + o.right) / 2;
        const int cy = (o.top + o.bottom) / 2;
        const bool besides = o.top < u.bottom && u.top < o.bottom;
        const bool overOrUnder = o.left < u.right && u.left < o.right;
        // An object goes only if its centre lies beyond an edge that is switched on and it also
        // shares rows with the area, for left and right, or columns, for top and bottom.
        return (switches.leftEdge && cx < u.left && besides) || (switches.topEdge && cy < u.top && overOrUnder) ||
               (switches.rightEdge && u.right < cx && o.IntersectsVertically(u, 0)) ||
               (switches.bottomEdge && u.bottom < cy && o.IntersectsHorizontally(u, 0));
    });
}

void RemoveRulesInText(CRXYCBlock& root) {
    // Sorted by top so that the inner loop can stop at the first separator below the object.
    SortObjectsByTopLeft(root.separators);
    for (CImageObject* object = root.objects.First(); object != nullptr; object = object->Next()) {
        const COldImageObject* o = Old(object);
        if (o == nullptr || !o->ClassBits().HasAny(0x2400 | 0x40000 | 0x20000 | 0x400000)) {
            continue;
        }
        CImageObject* s = root.separators.First();
        while (s != nullptr && s->top <= o->bottom) {
            CImageObject* next = s->Next();
            const COldImageObject* rule = Old(s);
            // The centre decides, so a rule that only reaches into the object from outside is
            // kept. Rules that match are deleted, not made loose.
            if (rule != nullptr && rule->ClassBits().HasAny(0x20) && CentreInside(rule->Rect(), o->Rect())) {
                delete s;
            }
            s = next;
        }
    }
}

void RebuildDroppedLines(CRXYCBlock& root, CImageObjectList& looseObjects, CImageObjectList& dropped) {
    // Returned objects are appended at the end, so the list is sorted again before lines are
    // built.
    root.objects.AddListLast(dropped);
    SortObjectsByTopLeft(root.objects);
    CLineBuilderParameters record;
    record.lineReach = ScaleByResolution(1, 1);
    record.joinRatio = OxObj::rational(3, 1);
    record.alignmentRatio = OxObj::rational(2, 3);
    record.lineAlignmentRatio = OxObj::rational(1, 2);
    record.markOverlapRatio = OxObj::rational(2, 1);
    record.minimumLinePieceHeight = ScaleByResolution(1, 5);
    record.wordGapLimit = std::max({root.wordGap, root.lineGap, ScaleByResolution(1, 8)});
    // The ratio of word gap to character height has a floor of 3, and the height is raised to at
    // least 1 to avoid a zero denominator. A gap of 80 at height 20 gives 4; a gap of 40 gives 2,
    // so 3 is used.
    const OxObj::rational measured(root.wordGap, std::max(root.charHeight, 1));
    record.wordGapRatio = measured > OxObj::rational(3, 1) ? measured : OxObj::rational(3, 1);
    // The inch of reach spans a column gutter: headlines over columns of their own stay apart.
    record.keepColumnsApart = true;
    CImageObjectList extra;
    CLineBuilder(root.objects, root.separators, extra, record).Build();
    const bool legacyOnly = TestSessionParamsFlag();
    // Objects with bit 0x8000 after the build become loose, except that with the session flag set
    // those that also have a bit of 0x1200 stay.
    MoveObjects(root.objects, looseObjects, [&](const COldImageObject& o) {
        return o.ClassBits().HasAny(0x8000) && (!legacyOnly || !o.ClassBits().HasAny(0x1200));
    });
}

void SortOutMarks(CRXYCBlock& root, CImageObjectList& looseObjects) {
    const CMarkFilterParameters params;
    CMarkFilter(looseObjects, params).Filter(root.objects);
    SortObjectsByTopLeft(root.separators);
    MoveObjects(root.objects, looseObjects, [&](const COldImageObject& o) {
        // Text-like objects, elongated ones and tall ones of class 0x1 stay. Sides of 90 and 30
        // are still compact enough to be tested, 91 and 30 are not.
        if (o.ClassBits().HasAny(0x2400 | 0x40000 | 0x20000 | 0x400000) || o.MaxSide() > 3 * o.MinSide() ||
            (o.ClassBits().HasAny(0x1) && o.Height() > 4 * root.charHeight)) {
            return false;
        }
        for (const CImageObject* s = root.separators.First(); s != nullptr && s->top <= o.bottom + 1; s = s->Next()) {
            const COldImageObject* rule = Old(const_cast<CImageObject*>(s));
            if (rule != nullptr && rule->ClassBits().HasAny(0x8) && o.top - 1 <= s->bottom && s->bottom <= o.top + 2 &&
                s->top >= o.bottom - 2 && s->IntersectsHorizontally(o.Rect(), 1)) {
                return true;
            }
        }
        return false;
    });
}

void JoinLinePieces(CRXYCBlock& root) {
    // The layout builder gets its own sorted list of the class 0x8 separators, which ends with
    // this function; the root's separator list is not handed over.
    CImageObjectList rules;
    CloneObjectsOfClass(root.separators, rules, 0x8);
    SortObjectsByTopLeft(rules);
    const CLayoutBuilderParameters params;
    CLayoutBuilder(root.objects, rules, params).Build();
}

// Runs last, on the lines as JoinLinePieces leaves them, and works on the root's object list
// directly.
void SplitParagraphs(CRXYCBlock& root) {
    const CParagraphSplitterParameters params;
    CParagraphSplitter(params, root.objects).Run();
}

} // namespace LA7
