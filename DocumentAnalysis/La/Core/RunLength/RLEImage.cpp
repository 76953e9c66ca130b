/*
 * Allocates run-length images as single blocks and transposes or filters them, leaving the work on
 * runs to the RLELine functions. Creation writes only the leading terminator and the guard word,
 * so the rows must be written before an operation reads them. The filters go through Unshare and
 * then rewrite the rows in place, whereas Transpose measures its result first and allocates
 * exactly that many words.
 */
#include "Core/RunLength/RLEImage.h"

#include <cstring>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

namespace {

// Written after the data at creation, never read: a marker for memory inspection.
const RLELine::CRun guardWord = {0x4C47, 0x4452};

} // namespace

void* CRLEImageData::operator new(size_t size, int dataSize) {
    // The leading terminator and the guard word come on top of the data words.
    return OxObj::doAlloc(size + (static_cast<size_t>(dataSize) + 2) * sizeof(RLELine::CRun));
}

void CRLEImageData::operator delete(void* block, int dataSize) { OxObj::doFree(block); }

void CRLEImageData::operator delete(void* block) { OxObj::doFree(block); }

// With dataSize 6, word 0 is the terminator, words 1 to 6 hold data and word 7 is the guard.
CRLEImageData::CRLEImageData(int dataSize) : dataSize(dataSize) {
    Words()[0] = RLELine::Terminator;
    Words()[dataSize + 1] = guardWord;
}

OxObj::CPtr<CRLEImageData> CRLEImageData::Create(int dataSize) {
    if (dataSize < 0) {
        OX_INTERNAL_ERROR();
        dataSize = 0;
    }
    return OxObj::CPtr<CRLEImageData>(new (dataSize) CRLEImageData(dataSize));
}

// Width 5 gives (5 + 3) / 2 = 4 words per row: runs 0-1, 2-3 and 4-5, then the terminator.
OxObj::CPtr<CRLEImageData> CRLEImageData::CreateForSize(int width, int height) {
    // A row of w pixels has at most (w + 1) / 2 runs and its terminator.
    const long long words = static_cast<long long>(height) * ((width + 3) / 2);
    OxObj::CPtr<CRLEImageData> image = Create(static_cast<int>(words));
    image->width = width;
    image->height = height;
    return image;
}

CRLEImageData* CRLEImageData::Unshare(OxObj::CPtr<CRLEImageData>& holder) {
    CRLEImageData* image = holder.operator->();
    if (image == nullptr) {
        return nullptr;
    }
    if (image->GetReferenceCount() == 1) {
        return image;
    }
    OxObj::CPtr<CRLEImageData> copy = Create(image->dataSize);
    copy->height = image->height;
    copy->width = image->width;
    std::memcpy(copy->Rows(), image->Rows(), static_cast<size_t>(image->dataSize) * sizeof(RLELine::CRun));
    holder = copy;
    return holder.Get();
}

OxObj::CPtr<CRLEImageData> CRLEImageData::Transpose(const OxObj::CPtr<CRLEImageData>& holder) {
    const CRLEImageData* source = holder.operator->();
    if (source == nullptr) {
        return OxObj::CPtr<CRLEImageData>();
    }
    const int columns = source->width;
    OxObj::CInlineBufferArray<int, 256> counters;
    // One spare entry, because an interval reaching the right edge is closed at counters[width].
    counters.SetSize(columns + 1);
    RLELine::CountColumnRuns(source->Rows(), counters.Ptr(), columns, source->height);

    // New row x starts after the rows of the columns before it.
    OxObj::CInlineBufferArray<int, 256> rowStarts;
    rowStarts.SetSize(columns + 1);
    int words = 0;
    for (int x = 0; x < columns; x++) {
        rowStarts[x] = words;
        // Counts 2, 0, 1 give starts 0, 3, 4 and 6 words in total; a blank column still needs its
        // terminator.
        words += counters[x] + 1;
    }
    rowStarts[columns] = words;

    OxObj::CPtr<CRLEImageData> transposed = Create(words);
    RLELine::CRun* rows = transposed->Rows();
    OxObj::CInlineBufferArray<std::int16_t*, 256> positions;
    positions.SetSize(columns);
    for (int x = 0; x < columns; x++) {
        // Runs are filled as 16-bit halves: a column black in rows 2 to 4 receives 2, then 5.
        positions[x] = reinterpret_cast<std::int16_t*>(rows + rowStarts[x]);
    }
    RLELine::TransposeRuns(source->Rows(), positions.Ptr(), columns, source->height);
    for (int x = 0; x < columns; x++) {
        // TransposeRuns has advanced positions, so the terminator's place comes from rowStarts and
        // counters.
        rows[rowStarts[x] + counters[x]] = RLELine::Terminator;
    }
    transposed->height = columns;
    transposed->width = source->height;
    return transposed;
}

void CRLEImageData::RemoveShortRuns(OxObj::CPtr<CRLEImageData>& holder, int maxLength) {
    if (maxLength < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    CRLEImageData* image = Unshare(holder);
    if (image != nullptr) {
        // Output never overtakes input, so one buffer serves both. Rows close up toward the front
        // while dataSize stays, which can leave old words after the last terminator.
        RLELine::RemoveShortRuns(image->Rows(), image->Rows(), maxLength, image->height);
    }
}

void CRLEImageData::CloseGaps(OxObj::CPtr<CRLEImageData>& holder, int maxGap) {
    if (maxGap < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    CRLEImageData* image = Unshare(holder);
    if (image != nullptr) {
        // With maxGap 2, runs 0-3 and 5-8 become 0-8.
        RLELine::CloseGaps(image->Rows(), image->Rows(), maxGap, image->height);
    }
}
