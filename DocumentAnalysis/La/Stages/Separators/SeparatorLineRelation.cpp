/*
 * Tells whether a horizontal rule belongs to a text line by comparing its position with the line's
 * height and its words. A prefilter rejects unsuitable separators, a band around the line's lower
 * edge checks the height, and then the words must either span the rule or stand next to it.
 * Distances scale with the line height, so the same proportions apply to small and large print.
 * The search functions return the first match in the order of their input, not the closest one.
 */
#include "Stages/Separators/SeparatorLineRelation.h"

#include <climits>
#include <cstdlib>

#include "Core/Objects/SimpleImageObject.h"

namespace {

// Words count when their text quality exceeds a third of the range.
const CQuality countedWordQuality = 341;

bool Counts(const CImageObject* word) {
    // The kind is checked before the cast below, which is valid only for simple objects; null
    // entries are refused here too.
    if (word == nullptr || (word->Kind() != IOK_Simple && word->Kind() != IOK_NonRectangularSimple)) {
        return false;
    }
    return static_cast<const CSimpleImageObject*>(word)->GetLetterQuality() > countedWordQuality;
}

// Whether the words that lie mostly over the separator start and end near its ends.
bool Covers(const CImageObject& s, const OxObj::CArray<CImageObject*>& words, int h, int limit) {
    const CImageObject* first = nullptr;
    const CImageObject* last = nullptr;
    for (int i = 0; i < words.Size(); i++) {
        const CImageObject* word = words[i];
        if (!Counts(word)) {
            continue;
        }
        const int overlap = std::min(word->right, s.right) - std::max(word->left, s.left);
        // A word takes part only when more than half its width lies over the separator: a word 40
        // wide needs an overlap of 21.
        if (2 * overlap <= word->Width()) {
            continue;
        }
        if (first == nullptr || word->left < first->left) {
            first = word;
        }
        if (last == nullptr || word->right > last->right) {
            last = word;
        }
    }
    // No counted word over the separator means there is no text for it to underline.
    if (first == nullptr) {
        return false;
    }
    // Positive values mean the separator reaches beyond the words, negative ones that the words
    // reach beyond the separator.
    const int c = first->left - s.left;
    const int d = s.right - last->right;
    const bool startFits = -h < c && c < limit;
    const bool endFits = -h < d && d < limit;
    // One loose end is tolerated if the other fits and the total stays small. With h = 21 and a
    // limit of 14, offsets of 60 and 5 pass, since 65 < 126, but 60 and 60 fail because neither
    // end fits.
    return (startFits && endFits) || ((startFits || endFits) && std::abs(c) + std::abs(d) < 6 * h);
}

// Whether the separator follows the words' end or precedes their start within
// (low, high): the word that ends furthest right among those ending right of the
// separator's left and the word that starts furthest left among those starting left
// of the separator's right.
bool IsAdjacent(const CImageObject& s, const OxObj::CArray<CImageObject*>& words, int low, int high) {
    const CImageObject* after = nullptr;
    const CImageObject* before = nullptr;
    for (int i = 0; i < words.Size(); i++) {
        const CImageObject* word = words[i];
        if (!Counts(word)) {
            continue;
        }
        if (word->right > s.right && (after == nullptr || word->right > after->right)) {
            after = word;
        }
        if (word->left < s.left && (before == nullptr || word->left < before->left)) {
            before = word;
        }
    }
    // Both limits are exclusive, and a negative low lets the word and the separator overlap a
    // little. Either side alone is enough.
    const auto within = [low, high](int distance) { return low < distance && distance < high; };
    return (after != nullptr && within(after->left - s.right)) || (before != nullptr && within(s.left - before->right));
}

} // namespace

// Keeps a reference, so the extracted objects must outlive this relation; their separator lists
// are read afresh on each call that runs the neighbour test.
CSeparatorLineRelation::CSeparatorLineRelation(CExtractedImageObjects& objects) : objects(objects) {}

bool CSeparatorLineRelation::PassesPrefilter(const CImageObject& separator) const {
    if (separator.IsVertical() || (separator.Kind() != IOK_BlackSeparator && separator.Kind() != IOK_DottedSeparator)) {
        return false;
    }
    if (!verticalNeighbourTest) {
        return true;
    }
    // The window grows by twice the thickness on all sides, so a rule 3 high looks 6 beyond its
    // edges. A vertical separator found there suggests a table or frame rather than an underline.
    CRectangularArea window = separator.Rect();
    window.Inflate(2 * separator.Height(), 2 * separator.Height());
    for (const CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
        for (const CImageObject* other = list->First(); other != nullptr; other = CImageObjectList::Next(other)) {
            if (other->IsVertical() && other->Rect().Intersects(window)) {
                return false;
            }
        }
    }
    return true;
}

bool CSeparatorLineRelation::IsRelated(const CImageObject& separator, const CModelTextLine& line) const {
    const int h = line.lowerBound - line.upperBound;
    if (!PassesPrefilter(separator) || separator.Width() < 3 * h) {
        return false;
    }
    // The band reaches further below the lower bound than above it: with bounds 79 and 100, h is
    // 21 and the separator's top may lie from 94 to 112.
    const bool band = line.lowerBound - 2 * h / 7 <= separator.top && separator.top <= line.lowerBound + 4 * h / 7;
    const OxObj::CArray<CImageObject*> none;
    // A line without a word array is treated as having no words, which makes both word tests fail.
    const OxObj::CArray<CImageObject*>& words = line.words != nullptr ? *line.words : none;
    return band && (Covers(separator, words, h, 2 * h / 3) || IsAdjacent(separator, words, -h / 3, 2 * h));
}

int CSeparatorLineRelation::FindRelatedLine(const CImageObject& separator,
                                            const OxObj::CArray<CModelTextLine>& lines) const {
    if (!PassesPrefilter(separator)) {
        return -1;
    }
    for (int i = 0; i < lines.Size(); i++) {
        const CModelTextLine& line = lines[i];
        const int h = line.lowerBound - line.upperBound;
        // Lines are expected from top to bottom: once one starts below the separator, the later
        // ones do too, so the search ends. A line too tall for the separator's width also ends it.
        if (separator.Width() < 3 * h || separator.top < line.upperBound) {
            return -1;
        }
        if (IsRelated(separator, line)) {
            return i;
        }
    }
    return -1;
}

bool CSeparatorLineRelation::IsRelatedToImageLine(const CImageObject& separator, const CLineImageObject& line,
                                                  bool adjacency) const {
    const int lineHeight = line.Height();
    if (!PassesPrefilter(separator) || separator.Width() < 2 * lineHeight || 2 * lineHeight < 5 * separator.Height()) {
        return false;
    }
    const int bottom = line.bottom;
    // Unlike the band for model lines this one is symmetrical: for a height of 20, up to 11 above
    // or below the line's bottom.
    if (separator.top < bottom - 4 * lineHeight / 7 || separator.top > bottom + 4 * lineHeight / 7) {
        return false;
    }
    return Covers(separator, line.Words, lineHeight, 2 * lineHeight / 3) ||
           (adjacency && IsAdjacent(separator, line.Words, -lineHeight / 6, 3 * lineHeight / 2));
}

CImageObject* CSeparatorLineRelation::FindRelatedSeparator(const CLineImageObject& line,
                                                           const CImageObjectList& separators) const {
    for (CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        // Adjacency is off, so a rule that merely stands beside the words does not match here.
        if (IsRelatedToImageLine(*s, line, false)) {
            return s;
        }
    }
    return nullptr;
}

CImageObject* CSeparatorLineRelation::FindRelatedSeparator(const CLineImageObject& line,
                                                           const OxObj::CArray<CImageObject*>& separators) const {
    for (int i = 0; i < separators.Size(); i++) {
        // Null entries in the array are allowed and passed over.
        if (separators[i] != nullptr && IsRelatedToImageLine(*separators[i], line, false)) {
            return separators[i];
        }
    }
    return nullptr;
}

CImageObject* CSeparatorLineRelation::FindRelatedSeparatorOrAdjacent(const CLineImageObject& line,
                                                                     const CImageObjectList& separators) const {
    for (CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        // The adjacency test is on, which also admits the rule of a fill-in line; at a line height
        // of 20 its distance to the words must lie between -3 and 30, both exclusive.
        if (IsRelatedToImageLine(*s, line, true)) {
            return s;
        }
    }
    return nullptr;
}
