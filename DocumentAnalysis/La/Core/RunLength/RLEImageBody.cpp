/*
 * Validates, recycles and transposes run-length images whose rows are kept in chunks. Rows are
 * appended in order through AllocRow and CommitRow, and the transposition relies on committed rows
 * staying where they are while their runs are still being written.
 */
#include "Core/RunLength/RLEImageBody.h"

#include <vector>

namespace {

// Exclusive limit: run ends stay at or below 32766, under the terminator's start of 32767.
const int largestImageWidth = 32767;

} // namespace

CRLEImageBody::CRLEImageBody(int width, int height, int requestedChunkSize)
    : width(width), height(height), rows(width, height, requestedChunkSize) {}

int CRLEImageBody::WordCount() const {
    int words = 0;
    // Unfilled rows have no start or end yet, so only the filled ones are summed.
    for (int row = 0; row < RowsFilled(); row++) {
        words += RowLength(row);
    }
    return words;
}

bool CRLEImageBody::IsValid() const {
    return width > 0 && height > 0 && width < largestImageWidth && rows.AreRowsValid(width);
}

bool IsValidBody(const OxObj::CPtr<CRLEImageBody>& body) { return body.IsNull() || body->IsValid(); }

OxObj::CPtr<CRLEImageBody> GetWritableBody(const OxObj::CPtr<CRLEImageBody>& body) {
    // A sole holder keeps its chunks and chunk size, but row pointers taken earlier no longer
    // describe rows.
    if (body->GetReferenceCount() == 1) {
        body->ResetRows();
        return body;
    }
    return OxObj::CPtr<CRLEImageBody>(new CRLEImageBody(body->Width(), body->Height()));
}

void TransposeBody(OxObj::CPtr<CRLEImageBody>& body) {
    if (body.IsNull()) {
        return;
    }
    const CRLEImageBody& source = *body;
    const int columns = source.Width();
    const int height = source.Height();
    // Every source row must be filled, since the count and the transposition both read all of
    // them.
    std::vector<const RLELine::CRun*> rowStarts(height);
    for (int y = 0; y < height; y++) {
        rowStarts[y] = source.RowStart(y);
    }
    std::vector<int> counters(columns + 1, 0);
    RLELine::CountColumnRuns(rowStarts.data(), counters.data(), columns, height);
    // Every row of the result gets its room, and its terminator, first; the runs
    // are then written straight into the rows (the chunks of a body do not move).
    OxObj::CPtr<CRLEImageBody> transposed(new CRLEImageBody(height, columns));
    std::vector<std::int16_t*> positions(columns);
    for (int x = 0; x < columns; x++) {
        RLELine::CRun* row = transposed->AllocRow(counters[x] + 1);
        row[counters[x]] = RLELine::Terminator;
        // Committing before the runs exist is needed because AllocRow accepts no new row while one
        // is pending.
        transposed->CommitRow(row + counters[x] + 1);
        positions[x] = reinterpret_cast<std::int16_t*>(row);
    }
    RLELine::TransposeRuns(rowStarts.data(), positions.data(), height);
    // Replaced last, because source and rowStarts still point into the old body until here.
    body = transposed;
}
