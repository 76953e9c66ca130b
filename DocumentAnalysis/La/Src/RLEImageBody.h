#pragma once

// A run-length image whose rows live in large chunks of words, so that a whole image
// needs few allocations; rows that follow each other in a chunk share their
// terminators. The count is plain: a body belongs to one analysis call.

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "RLELine.h"

class CRLEImageBody : public OxObj::CFastObject {
public:
	// The chunk size computed from the image size.
	static constexpr int DefaultChunkSize = -1;

	// An image of width x height with every row empty. chunkSize: words per chunk
	// (min(n + 1, 0xFFFF)), or DefaultChunkSize to derive it from the size.
	CRLEImageBody(int width, int height, int chunkSize = DefaultChunkSize);
	~CRLEImageBody() override;

	int Width() const { return width; }
	int Height() const { return height; }
	int RowsFilled() const { return rowsFilled; }
	int ChunkSize() const { return chunkSize; }
	int ChunkCount() const { return chunks.Size(); }

	// Room for n words of the next row, its terminator included: the row starts right
	// after the previous one when that ended at the end of the current chunk's used
	// part, otherwise after a terminator written first. Internal error when every row
	// is filled or n < 1.
	RLELine::CRun* AllocRow(int n);
	// Ends the row begun by AllocRow at end (the word after its terminator).
	void CommitRow(const RLELine::CRun* end);
	// Appends a whole row (runs and terminator) by copying it.
	void AppendRow(const RLELine::CRun* row);

	// The first word of a row and the word after its terminator.
	const RLELine::CRun* RowStart(int row) const { return rows[row].start; }
	const RLELine::CRun* RowEnd(int row) const { return rows[row].end; }

	// Width and height positive, width below 32767, every row filled, preceded by a
	// terminator, valid for the width and ending at its end pointer.
	bool IsValid() const;
	// Empty again: no row filled, no chunk in use (the chunks are kept).
	void ResetRows();

private:
	struct CRowSpan {
		RLELine::CRun* start = nullptr;
		RLELine::CRun* end = nullptr;
	};
	struct CChunk {
		RLELine::CRun* memory;
		int capacity;
		int used;
	};

	int width;
	int height;
	int rowsFilled = 0;
	OxObj::CArray<CRowSpan> rows;
	int chunkSize;
	OxObj::CArray<CChunk> chunks;
	int currentChunk = -1;
	RLELine::CRun* pendingRow = nullptr;

	static int ComputeChunkSize(int width, int height, int requested);
};

// Valid bodies: an empty pointer is valid.
bool IsValidBody(const OxObj::CPtr<CRLEImageBody>& body);
// The body itself, emptied, when no one else holds it; else a new empty body of the
// same size with the default chunk size.
OxObj::CPtr<CRLEImageBody> GetWritableBody(const OxObj::CPtr<CRLEImageBody>& body);
