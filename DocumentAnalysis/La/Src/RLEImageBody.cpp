/*
 * Stores a run-length image as rows of words packed into heap chunks that the body owns. A row is
 * written in two steps: AllocRow picks a chunk and returns the write position, the caller fills in
 * runs and terminator, and CommitRow records the span and moves the chunk's fill mark. AppendRow
 * does both for a finished row. Rows are filled from the top down, with one pending at a time, and
 * ResetRows rewinds the chunks for reuse.
 */
#include "RLEImageBody.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace {

const int largestChunkWords = 0xFFFF;
const int smallImageChunkBytes = 0xFFFC;
const int largeImageChunkParts = 32;
const int largeImageMinimumChunk = 16383;
const int hugeImageChunkParts = 65536;
const int largestImageWidth = 32767;
const RLELine::CRun rowTerminator = {32767, -1};

} // namespace

int CRLEImageBody::ComputeChunkSize(int width, int height, int requested)
{
	// The extra word leaves room for the terminator in front of a chunk's first row.
	if (requested != DefaultChunkSize) {
		return std::min(requested + 1, largestChunkWords);
	}
	// The most words one row can need, and the words of the whole image at worst.
	const int rowWords = (width + 3) / 2;
	// The 1 is the leading terminator. At four bytes a word, 100 x 100 pixels give 100 * 51 + 1 =
	// 5101 words or 20404 bytes, so one chunk takes the whole image.
	const long long imageWords = static_cast<long long>(height) * rowWords + 1;
	if (4 * imageWords <= smallImageChunkBytes) {
		return static_cast<int>(imageWords);
	}
	if (imageWords / largeImageChunkParts < hugeImageChunkParts) {
		// For 1000 x 1000 pixels a row needs 501 words and the image 501001; a 32nd of that is
		// 15656, so the minimum of 16383 wins and the chunk gets 16884 words.
		return rowWords + std::max(static_cast<int>(imageWords / largeImageChunkParts), largeImageMinimumChunk);
	}
	return rowWords + largestChunkWords;
}

CRLEImageBody::CRLEImageBody(int width, int height, int requestedChunkSize) :
	width(width), height(height), chunkSize(ComputeChunkSize(width, height, requestedChunkSize))
{
	rows.SetSize(std::max(height, 0));
}

CRLEImageBody::~CRLEImageBody()
{
	for (int i = 0; i < chunks.Size(); i++) {
		delete[] chunks[i].memory;
	}
}

RLELine::CRun* CRLEImageBody::AllocRow(int n)
{
	OX_ASSERT(n >= 1 && rowsFilled < height && pendingRow == nullptr);
	const RLELine::CRun* previousEnd = rowsFilled > 0 ? rows[rowsFilled - 1].end : nullptr;
	bool sharesTerminator = false;
	if (currentChunk >= 0) {
		CChunk& chunk = chunks[currentChunk];
		// When the last row ended where the free space begins, its terminator also serves as the
		// one before the new row.
		sharesTerminator = previousEnd == chunk.memory + chunk.used;
		const int needed = n + (sharesTerminator ? 0 : 1);
		if (chunk.used + needed > chunk.capacity) {
			sharesTerminator = false;
			currentChunk++;
		}
	} else {
		currentChunk = 0;
	}
	// A chunk replaced here holds no rows, because it was either just moved on to or is the first
	// one after ResetRows; no row span points into the freed memory.
	if (currentChunk >= chunks.Size() || chunks[currentChunk].capacity < n + 1) {
		// A row longer than a chunk gets a chunk of its own size.
		const int capacity = std::max(chunkSize, n + 1);
		if (currentChunk < chunks.Size()) {
			delete[] chunks[currentChunk].memory;
			chunks[currentChunk] = CChunk{new RLELine::CRun[capacity], capacity, 0};
		} else {
			chunks.Add(CChunk{new RLELine::CRun[capacity], capacity, 0});
		}
	}
	CChunk& chunk = chunks[currentChunk];
	if (!sharesTerminator) {
		chunk.memory[chunk.used++] = rowTerminator;
	}
	pendingRow = chunk.memory + chunk.used;
	return pendingRow;
}

void CRLEImageBody::CommitRow(const RLELine::CRun* end)
{
	OX_ASSERT(pendingRow != nullptr);
	CChunk& chunk = chunks[currentChunk];
	OX_ASSERT(end > pendingRow && end <= chunk.memory + chunk.capacity);
	rows[rowsFilled].start = pendingRow;
	rows[rowsFilled].end = const_cast<RLELine::CRun*>(end);
	// Words requested but not used return to the chunk. The word before end must be a terminator,
	// since the next row may rely on it.
	chunk.used = static_cast<int>(end - chunk.memory);
	rowsFilled++;
	pendingRow = nullptr;
}

void CRLEImageBody::AppendRow(const RLELine::CRun* row)
{
	int words = 1;
	while (!row[words - 1].IsTerminator()) {
		words++;
	}
	RLELine::CRun* target = AllocRow(words);
	std::copy(row, row + words, target);
	CommitRow(target + words);
}

void CRLEImageBody::ResetRows()
{
	rowsFilled = 0;
	currentChunk = -1;
	pendingRow = nullptr;
	for (int i = 0; i < chunks.Size(); i++) {
		chunks[i].used = 0;
	}
	for (int i = 0; i < rows.Size(); i++) {
		rows[i] = CRowSpan();
	}
}

bool CRLEImageBody::IsValid() const
{
	if (width <= 0 || height <= 0 || width >= largestImageWidth || rowsFilled != height) {
		return false;
	}
	for (int row = 0; row < height; row++) {
		const RLELine::CRun* word = rows[row].start;
		if (word == nullptr || !(word - 1)->IsTerminator()) {
			return false;
		}
		// Starting from -1 allows a run at column 0. After a run ending at 5 the next must start
		// at 6 or later, so touching runs are rejected.
		int previousEnd = -1;
		for (; word < rows[row].end - 1; word++) {
			if (word->IsTerminator() || word->start <= previousEnd || word->start < 0 ||
				word->start >= word->end || word->end > width) {
				return false;
			}
			previousEnd = word->end;
		}
		if (word != rows[row].end - 1 || !word->IsTerminator()) {
			return false;
		}
	}
	return true;
}

bool IsValidBody(const OxObj::CPtr<CRLEImageBody>& body)
{
	return body.IsNull() || body->IsValid();
}

OxObj::CPtr<CRLEImageBody> GetWritableBody(const OxObj::CPtr<CRLEImageBody>& body)
{
	if (body->GetReferenceCount() == 1) {
		body->ResetRows();
		return body;
	}
	return OxObj::CPtr<CRLEImageBody>(new CRLEImageBody(body->Width(), body->Height()));
}
