/*
 * Puts image-level operations on top of a row container: a word total over the filled rows, a
 * validity test that checks the size before the rows, and the choice between reusing and replacing
 * a body.
 */
#include "Src/RunLength/RLEImageBody.h"

namespace {

const int largestImageWidth = 32767;

} // namespace

CRLEImageBody::CRLEImageBody(int width, int height, int requestedChunkSize)
    : width(width), height(height), rows(width, height, requestedChunkSize) {}

int CRLEImageBody::WordCount() const {
    int words = 0;
    for (int row = 0; row < RowsFilled(); row++) {
        words += RowLength(row);
    }
    return words;
}

bool CRLEImageBody::IsValid() const {
    return width > 0 && height > 0 && width < largestImageWidth && rows.AreRowsValid(width);
}

bool IsValidBody(const OxObj::CPtr<CRLEImageBody>& body) { return body.IsNull() || body->IsValid(); }

// Needs a non-null pointer. A count of 1 means the caller's reference is the only one, so the old
// rows can be dropped; a shared body stays untouched.
OxObj::CPtr<CRLEImageBody> GetWritableBody(const OxObj::CPtr<CRLEImageBody>& body) {
    if (body->GetReferenceCount() == 1) {
        body->ResetRows();
        return body;
    }
    return OxObj::CPtr<CRLEImageBody>(new CRLEImageBody(body->Width(), body->Height()));
}
