/*
 * Judges words and text lines by letter quality and height, and copies page objects out of a
 * rectangle. A line is measured by the distance between the outermost references of its words, or
 * by its extent across its direction when it has none, and a line of a single word must also pass
 * the word test. Both cloning functions append to the caller's list and leave the source list
 * alone. Wherever a reference or a reference height is returned, -1 means there is none.
 */
#include "Stages/Tables/TableTextLines.h"

#include <algorithm>

#include "Core/Objects/SimpleImageObject.h"


namespace {


// Half-open: start belongs to the range, end does not, so an empty or reversed range holds
// nothing.
bool InRange(int value, int start, int end) { return start <= value && value < end; }


int LineAcross(const CImageObject& line) { return line.IsVertical() ? line.Width() : line.Height(); }

} // namespace


CQuality GetClassQuality(const CImageObject& object) {
    const auto* word = AsWordObject(&object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}


bool IsGoodWord(const CImageObject& word) {
    const auto* w = AsWordObject(&word);
    if (w == nullptr || w->GetLetterQuality() < 512) {
        return false;
    }
    // A word of the page's own text is a word whatever its shape: it has no
    // second, shape-based quality (that is always the minimum), and only the
    // reliable ones reach the analysis with their quality.
    return word.Kind() == IOK_XText || w->GetBit15Quality() >= 512;
}


bool IsGoodSingleWordLine(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    if (l == nullptr || l->Words.Size() != 1) {
        // Objects that are not lines, and lines with no word or several, pass unjudged; only a
        // lone word can fail a line.
        return true;
    }
    return IsGoodWord(*l->Words[0]);
}


bool IsPlausibleTableLine(const CImageObject& line, int h) {
    const int reference = GetReferenceHeight(line);
    const int height = LineAcross(line);
    if (reference == -1) {
        // With h = 20 a line without references passes from 10 to 320 across, and one with
        // references from 7 to 200.
        if (2 * height < h || 16 * h < height) {
            return false;
        }
    } else if (3 * reference < h || 10 * h < reference) {
        return false;
    }
    return IsGoodSingleWordLine(line);
}


void CloneObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect, CImageObjectList& out) {
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Intersects(rect)) {
            out.AddLast(object->Clone(false));
        }
    }
}


void CloneObjectsOffSplitLines(const CImageObjectList& list, const CRectangularArea& rect, const CSplitPointArray& horz,
                               const CSplitPointArray& vert, CImageObjectList& out) {
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!object->Rect().Intersects(rect)) {
            continue;
        }
        // Only positions are compared, not how far a split point reaches. An object from 100 to
        // 150 is crossed at 100 but not at 150.
        bool crossed = false;
        for (const CSplitPointPtr& p : vert) {
            crossed = crossed || InRange(p->Position, object->left, object->right);
        }
        for (const CSplitPointPtr& p : horz) {
            crossed = crossed || InRange(p->Position, object->top, object->bottom);
        }
        if (!crossed) {
            out.AddLast(object->Clone(false));
        }
    }
}


int GetUpperReference(const CImageObject& word) {
    const auto* w = AsWordObject(&word);
    return w != nullptr ? w->GetTopBound() : -1;
}


int GetLowerReference(const CImageObject& word) {
    const auto* w = AsWordObject(&word);
    return w != nullptr ? w->GetBottomBound() : -1;
}


// The line object caches its references; every table stage that changes a line's
// words makes a new line (the cutter's pieces) before the references are read.
int GetHighestWordReference(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    bool supplied = false;
    return l != nullptr ? l->GetHighestWordReference(supplied) : -1;
}


int GetLowestWordReference(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    bool supplied = false;
    return l != nullptr ? l->GetLowestWordReference(supplied) : -1;
}


int GetReferenceHeight(const CImageObject& line) {
    const int highest = GetHighestWordReference(line);
    const int lowest = GetLowestWordReference(line);
    // Coordinates grow downwards, so references 40 and 62 give 22; one missing reference makes the
    // height unknown.
    return (highest == -1 || lowest == -1) ? -1 : lowest - highest;
}
