/*
 * Takes the text out of frames in a page's object list, or marks it where a frame holds mostly
 * other things. Run visits the frames in list order and, where later frames overlap one, also
 * tries a temporary frame around them. ProcessFrame counts what lies inside and chooses between
 * extraction, marking and doing nothing; ExtractText moves the objects to the output list. The
 * counting and extracting scans run forward from the frame and stop by vertical position, so the
 * list must be sorted by top.
 */
#include "Legacy/La7Pictures/FramedObjectExtractor.h"

#include <algorithm>

#include "Core/Types/GlobalContext.h"

namespace LA7 {

namespace {

constexpr std::uint32_t FrameClass = 0x1;
constexpr std::uint32_t WordClasses = 0x1200;
constexpr std::uint32_t LineClasses = 0x2400;
constexpr std::uint32_t InvertedClass = 0x800000;
constexpr std::uint32_t SuppliedClass = 0x40000000;
constexpr std::uint32_t FramedWordMark = 0x80000;

// The cast is unchecked, so the lists handled here must hold nothing but COldImageObject.
const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

// The part lies inside the object, allowing a pixel above and below.
bool PartInside(const CRectangularArea& p, const CRectangularArea& x) {
    return p.left >= x.left && p.right <= x.right && p.top >= x.top - 1 && p.bottom <= x.bottom + 1;
}

} // namespace

CFramedObjectExtractorParams::CFramedObjectExtractorParams()
    : minimumFrameSize(ScaleByResolution(1, 2)), horizontalMargin(ScaleByResolution(1, 72)),
      verticalMargin(ScaleByResolution(1, 72)) {}

CFramedObjectExtractor::CFramedObjectExtractor(CImageObjectList& output, const CFramedObjectExtractorParams& params)
    : output(output), params(params) {}

bool CFramedObjectExtractor::IsInsideFrame(const COldImageObject& frame, const COldImageObject& object) {
    const CRectangularArea& x = object.Rect();
    if (frame.Parts().IsEmpty()) {
        return frame.Rect().Intersects(x);
    }
    bool partOnLeft = false;
    bool partOnRight = false;
    for (const CImageObject* node = frame.Parts().First(); node != nullptr; node = CImageObjectList::Next(node)) {
        const COldImageObject& part = Old(node);
        const CRectangularArea& p = part.Rect();
        // A piece within the object's own rectangle does not tell on which side the frame runs, so
        // it gives no evidence.
        if (PartInside(p, x)) {
            continue;
        }
        const bool acrossHorizontally = x.left + 1 < p.right && p.left < x.right - 1;
        const bool acrossVertically = p.top < x.bottom && x.top < p.bottom;
        if (acrossHorizontally && acrossVertically) {
            // A dense piece of the frame running through the object (a rule it sits on).
            const bool dense = 3 * p.Area() < 16 * part.Statistics().blackPixels;
            const int overlap = CRectangularArea::IntersectionOf(p, x).Area();
            // Dense means black pixels above 3/16 of the piece's area: 31 of 160 pass, 30 do not.
            // The overlap must exceed a tenth of the smaller area, so a piece of 200 x 4 on an
            // object of 100 x 30 needs more than 80 pixels.
            if (dense && 10 * overlap > std::min(p.Area(), x.Area())) {
                return true;
            }
        } else if (p.top < x.bottom + 1 && x.top - 1 < p.bottom) {
            (p.right < x.right ? partOnLeft : partOnRight) = true;
        }
    }
    return partOnLeft && partOnRight;
}

void CFramedObjectExtractor::Run(CImageObjectList& objects) {
    for (CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        COldImageObject& frame = *static_cast<COldImageObject*>(node);
        if (!frame.ClassBits().HasAny(FrameClass)) {
            continue;
        }
        if (frame.MinSide() > params.minimumFrameSize) {
            ProcessFrame(objects, frame);
        }
        // Frames overlapping this one (a frame drawn in pieces) make one more frame
        // around all of them, tested by its rectangle alone.
        CRectangularArea grown = frame.Rect();
        for (const CImageObject* next = CImageObjectList::Next(node); next != nullptr && next->top < frame.bottom;
             next = CImageObjectList::Next(next)) {
            if (!Old(next).ClassBits().HasAny(FrameClass)) {
                continue;
            }
            const CRectangularArea joined = CRectangularArea::UnionOf(grown, next->Rect());
            // Joining needs a union smaller than the two areas together. Two 100 x 100 frames
            // shifted sideways by 50 give 15000 < 20000 and join; side by side they give 20000 and
            // stay apart.
            if (joined.Area() < grown.Area() + next->Area()) {
                grown = joined;
            }
        }
        if (grown.Area() > frame.Area() && grown.MinSide() > params.minimumFrameSize) {
            auto* joinedFrame = new COldImageObject(grown);
            // The temporary frame must stand in the list because the scans start from its
            // successor. Extraction leaves frames in place, so node is still valid for the outer
            // loop after the deletion.
            objects.InsertAfter(node, joinedFrame);
            ProcessFrame(objects, *joinedFrame);
            delete joinedFrame;
        }
    }
}

void CFramedObjectExtractor::ProcessFrame(CImageObjectList& objects, COldImageObject& frame) {
    int text = 0;
    int other = 0;
    for (const CImageObject* next = CImageObjectList::Next(&frame); next != nullptr;
         next = CImageObjectList::Next(next)) {
        if (next->bottom <= frame.top || next->top >= frame.bottom) {
            break;
        }
        const COldImageObject& x = Old(next);
        if (x.ClassBits().HasAll(InvertedClass) || !frame.Rect().Intersects(x.Rect()) || !IsInsideFrame(frame, x)) {
            continue;
        }
        // A word of line level counts both ways.
        if (x.ClassBits().HasAny(WordClasses)) {
            text++;
        }
        if (x.ClassBits().HasAny(LineClasses) ||
            (x.ClassBits().HasAny(SuppliedClass) && !x.ClassBits().HasAny(FrameClass))) {
            other++;
        }
    }
    // With the default limits, no others need 3 words, two others need 11, and six others rule
    // this branch out.
    if (other < params.otherObjectLimit && text > std::max(params.textRatio * other, 2)) {
        ExtractText(objects, frame);
        return;
    }
    // Integer division: three others give 4, so up to 3 words are marked. A frame between this
    // bound and the word-rich one is left alone.
    if (text < 3 * other / 2) {
        for (CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
            COldImageObject& x = *static_cast<COldImageObject*>(node);
            if (&x != &frame && x.ClassBits().HasAny(WordClasses) && !x.ClassBits().HasAll(InvertedClass) &&
                frame.Rect().Intersects(x.Rect()) && IsInsideFrame(frame, x)) {
                x.ClassBitsForUpdate().Assign(FramedWordMark);
            }
        }
    }
    // Without other objects even one or two words are extracted.
    if (other > 0) {
        return;
    }
    ExtractText(objects, frame);
}

void CFramedObjectExtractor::ExtractText(CImageObjectList& objects, COldImageObject& frame) {
    CRectangularArea reach = frame.Rect();
    reach.Inflate(params.horizontalMargin, params.verticalMargin);
    constexpr std::uint32_t staying = LineClasses | FrameClass | InvertedClass;
    CImageObject* next = CImageObjectList::Next(&frame);
    while (next != nullptr && next->top < frame.bottom) {
        CImageObject* following = CImageObjectList::Next(next);
        const COldImageObject& x = Old(next);
        // Anything not excluded here may move, not just words. An object with both word and line
        // bits was counted as text but stays.
        if (!x.ClassBits().HasAny(SuppliedClass | staying) && reach.ContainsWithTolerance(x.Rect(), 0, 0) &&
            IsInsideFrame(frame, x)) {
            next->Detach();
            output.AddLast(next);
        }
        next = following;
    }
}

} // namespace LA7
