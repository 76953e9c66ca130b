/*
 * Stores finished line extractions and hands out independent copies of them. Keeping and fetching
 * both go through CopyExtraction, once from the caller's outputs into an entry and once from an
 * entry into the caller's outputs. Pointers to objects the extraction made are redirected to fresh
 * clones on each copy, while pointers to other objects stay shared. An entry is found by comparing
 * the key field by field with the entries in turn.
 */
#include "Stages/Lines/LineExtractionCache.h"

#include <unordered_map>
#include <vector>

#include "Core/Session/AnalysisCache.h"
#include "OxObj/Object.h"

namespace {

using CObjectCopies = std::unordered_map<const CImageObject*, CImageObject*>;

// A new switch that changes the lines has to be compared here as well, or one setting would be
// served the lines of another.
bool SameOptions(const CLineExtractionOptions& a, const CLineExtractionOptions& b) {
    return a.inverted == b.inverted && a.findDropCaps == b.findDropCaps && a.diacriticVariant == b.diacriticVariant &&
           a.finishingFlag == b.finishingFlag && a.letterPieces == b.letterPieces && a.pieceFlag == b.pieceFlag;
}

// Order counts: the same intervals in another sequence do not match.
bool SameIntervals(const OxObj::CArray<CLineInterval>& a, const OxObj::CArray<CLineInterval>& b) {
    if (a.Size() != b.Size()) {
        return false;
    }
    for (int i = 0; i < a.Size(); i++) {
        if (a[i].start != b[i].start || a[i].end != b[i].end) {
            return false;
        }
    }
    return true;
}

// An object of the extraction's own, by its copy; any other object as it is.
CImageObject* CounterpartOf(CImageObject* object, const CObjectCopies& copies) {
    const auto found = copies.find(object);
    return found != copies.end() ? found->second : object;
}

// Copies the lines, drop caps, failures, noise and made objects of one
// extraction into another set of outputs; the made objects after firstNew
// (all when null) are copied and appended to the target's list.
void CopyExtraction(const CLineArray& lines, const CDropCapArray& dropCaps,
                    const OxObj::CArray<CLineInterval>& failures, const OxObj::CArray<CImageObject*>& noise,
                    const CImageObjectList& made, const CImageObject* firstNew, const std::vector<int>& strokeProfile,
                    int strokeProfileTop, const CLineExtractionOutput& target) {
    target.strokeProfile = strokeProfile;
    target.strokeProfileTop = strokeProfileTop;
    // The made objects are cloned first, because the words, letters and noise below are looked up
    // in this map.
    CObjectCopies copies;
    const CImageObject* object = firstNew != nullptr ? CImageObjectList::Next(firstNew) : made.First();
    for (; object != nullptr; object = CImageObjectList::Next(object)) {
        CImageObject* copy = object->Clone(false);
        copies.emplace(object, copy);
        target.newObjects.AddLast(copy);
    }
    // The target is emptied before the source is read, so the two must not be the same arrays.
    target.lines.Empty();
    for (const CLineDocumentModelObject* line : lines) {
        CLineDocumentModelObject* copy = line->Clone();
        copy->SetLetterPieceLine(line->IsLetterPieceLine());
        // Replacing by position keeps the order of the words.
        for (int i = 0; i < copy->Words().Size(); i++) {
            copy->ReplaceWordAt(i, CounterpartOf(copy->Words()[i], copies));
        }
        target.lines.Add(copy);
    }
    target.dropCaps.Empty();
    for (const CDropCapDocumentModelObject* dropCap : dropCaps) {
        OxObj::CArray<CImageObject*> letters;
        for (CImageObject* letter : dropCap->Letters()) {
            letters.Add(CounterpartOf(letter, copies));
        }
        CDropCapDocumentModelObject* copy = CDropCapDocumentModelObject::Create(letters);
        // Create is given the letters alone, so the recorded rectangle, quality and flags are
        // carried over afterwards.
        static_cast<CRectangularArea&>(*copy) = dropCap->Rect();
        copy->SetQuality(dropCap->Quality());
        dropCap->CopyFlagsTo(*copy);
        target.dropCaps.Add(copy);
    }
    target.failures.Empty();
    for (const CLineInterval& interval : failures) {
        target.failures.Add(interval);
    }
    target.noise.Empty();
    for (CImageObject* piece : noise) {
        target.noise.Add(CounterpartOf(piece, copies));
    }
}

// One kept extraction: its key (the area and the intervals copied) and its outputs.
class CLineExtractionEntry : public OxObj::CFastObject {
public:
    int objectsId = 0;
    Rgn::CRegion area;
    OxObj::CArray<CLineInterval> excluded;
    CLineExtractionOptions options;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList made;
    std::vector<int> strokeProfile;
    int strokeProfileTop = 0;

    // The number and the switches are compared before the intervals and the region, so a mismatch
    // there spares the longer comparisons.
    bool Matches(const CLineExtractionKey& key) const {
        return objectsId == key.objectsId && SameOptions(options, key.options) &&
               SameIntervals(excluded, *key.excluded) && area.IsEqual(*key.area);
    }
    // The result refers to this entry's members, so it is usable just as long as the entry lives.
    CLineExtractionOutput Output() {
        return CLineExtractionOutput{lines, dropCaps, failures, noise, made, strokeProfile, strokeProfileTop};
    }
};

} // namespace

bool CopyKeptLineExtraction(const CLineExtractionKey& key, const CLineExtractionOutput& output) {
    CAnalysisCache& cache = GetLineExtractionCache();
    if (!cache.IsEnabled()) {
        return false;
    }
    for (int i = 0; i < cache.GetEntryCount(); i++) {
        auto* entry = static_cast<CLineExtractionEntry*>(cache.GetEntry(i));
        if (entry->Matches(key)) {
            // An entry's list holds the made objects of that extraction alone, hence the null: the
            // copy starts at its first object.
            CopyExtraction(entry->lines, entry->dropCaps, entry->failures, entry->noise, entry->made, nullptr,
                           entry->strokeProfile, entry->strokeProfileTop, output);
            return true;
        }
    }
    return false;
}

void KeepLineExtraction(const CLineExtractionKey& key, const CLineExtractionOutput& output,
                        const CImageObject* firstNew) {
    CAnalysisCache& cache = GetLineExtractionCache();
    if (!cache.IsEnabled()) {
        return;
    }
    auto* entry = new CLineExtractionEntry();
    entry->objectsId = key.objectsId;
    // Area and intervals are copied into the entry, since the key merely points to the caller's.
    entry->area = *key.area;
    for (const CLineInterval& interval : *key.excluded) {
        entry->excluded.Add(interval);
    }
    entry->options = key.options;
    // Objects up to and including firstNew were in the list before the extraction and are left
    // out.
    CopyExtraction(output.lines, output.dropCaps, output.failures, output.noise, output.newObjects, firstNew,
                   output.strokeProfile, output.strokeProfileTop, entry->Output());
    cache.Add(entry);
}
