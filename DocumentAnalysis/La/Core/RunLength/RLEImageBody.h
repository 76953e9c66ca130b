#pragma once

// A run-length image whose rows live in large chunks of words, so that a whole image
// needs few allocations; rows that follow each other in a chunk share their
// terminators. The count is plain: a body belongs to one analysis call.

#include "OxObj/Object.h"
#include "Core/RunLength/RLELine.h"
#include "Core/RunLength/RLERowStorage.h"

class CRLEImageBody : public OxObj::CFastObject {
public:
    // The chunk size computed from the image size.
    static constexpr int DefaultChunkSize = -1;

    // An image of width x height with every row empty. chunkSize: words per chunk
    // (min(n + 1, 0xFFFF)), or DefaultChunkSize to derive it from the size.
    CRLEImageBody(int width, int height, int chunkSize = DefaultChunkSize);

    int Width() const { return width; }
    int Height() const { return height; }
    int RowsFilled() const { return rows.RowsFilled(); }
    int ChunkSize() const { return rows.ChunkSize(); }
    int ChunkCount() const { return rows.ChunkCount(); }

    // Room for n words of the next row, its terminator included: the row starts right
    // after the previous one when that ended at the end of the current chunk's used
    // part, otherwise after a terminator written first. Internal error when every row
    // is filled or n < 1.
    RLELine::CRun* AllocRow(int n) { return rows.AllocRow(n); }
    // Ends the row begun by AllocRow at end (the word after its terminator).
    void CommitRow(const RLELine::CRun* end) { rows.CommitRow(end); }
    // Appends a whole row (runs and terminator) by copying it.
    void AppendRow(const RLELine::CRun* row) { rows.AppendRow(row); }

    // The first word of a row and the word after its terminator.
    const RLELine::CRun* RowStart(int row) const { return rows.RowStart(row); }
    const RLELine::CRun* RowEnd(int row) const { return rows.RowEnd(row); }
    // Words of a row, its terminator included.
    int RowLength(int row) const { return static_cast<int>(RowEnd(row) - RowStart(row)); }
    // Words of all rows, their terminators included.
    int WordCount() const;

    // Width and height positive, width below 32767, every row filled, preceded by a
    // terminator, valid for the width and ending at its end pointer.
    bool IsValid() const;
    // Empty again: no row filled, no chunk in use (the chunks are kept).
    void ResetRows() { rows.ResetRows(); }

private:
    int width;
    int height;
    CRLERowStorage<CPlainRunTraits> rows;
};

// Valid bodies: an empty pointer is valid.
bool IsValidBody(const OxObj::CPtr<CRLEImageBody>& body);
// Replaces the referenced body by its transposition (row y of the result is column y
// of the source); the old body is released when no one else holds it. An empty
// reference stays empty.
void TransposeBody(OxObj::CPtr<CRLEImageBody>& body);

// The body itself, emptied, when no one else holds it; else a new empty body of the
// same size with the default chunk size.
OxObj::CPtr<CRLEImageBody> GetWritableBody(const OxObj::CPtr<CRLEImageBody>& body);
