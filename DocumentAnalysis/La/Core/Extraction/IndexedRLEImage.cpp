#include "Core/Extraction/IndexedRLEImage.h"

#include <algorithm>
#include <climits>

#include "Host/ImageServices.h"
#include "Core/Session/LAHeapManager.h"
#include "OxObj/Exception.h"

namespace {

using TBody = CRLEImage::TBody;

const char* const sourceName = "IndexedRLEImage";
// Lines of the internal errors, one per operation.
const int clipToRectLine = 317;
const int clipToRegionLine = 342;
const int cropLine = 372;
const int negativeMarginLine = 407;
const int addMarginsLine = 438;
const int swapAxesLine = 476;
const int invertLine = 495;
const int removeShortRunsLine = 554;
const int closeGapsLine = 574;
const int dilateRowsLine = 598;
const int missingServicesLine = 604;
const int toRLEImageLine = 699;
const int toRLEImageInRectLine = 721;
const int toRLEImageOfIndexesLine = 792;

const RLELine::CRun emptyRow[1] = {RLELine::Terminator};

OxObj::CRect ImageRect(const CRLEImageBody& body) { return OxObj::CRect(0, 0, body.Width(), body.Height()); }

OxObj::CRect IntersectionOf(const OxObj::CRect& a, const OxObj::CRect& b) {
    return OxObj::CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom));
}


bool IsSameRect(const OxObj::CRect& a, const OxObj::CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The body an operation reads: present and with every row filled.
CRLEImageBody& SourceOf(const TBody& body, int line) {
    if (body.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (body->RowsFilled() != body->Height()) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
    }
    return *body.operator->();
}

// Replaces the caller's body by the result once the result is known to be valid.
void ReplaceChecked(TBody& body, const TBody& result, int line) {
    if (!result->IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
    }
    body = result;
}

// Rewrites every row through filter(row number, source row, destination) -> the
// position after the written terminator. An unshared body is rewritten in place: each
// new row is no longer than the old one and is written at or before the old one's
// place, so the filter may read the old row as it writes. A shared body is left to its
// other holders and the rows go into a new body.
template <class TFilter>
void RewriteRows(TBody& body, int line, TFilter filter) {
    CRLEImageBody& source = SourceOf(body, line);
    const int height = source.Height();
    OxObj::CArray<const RLELine::CRun*> starts;
    OxObj::CArray<int> lengths;
    starts.SetSize(height);
    lengths.SetSize(height);
    for (int row = 0; row < height; row++) {
        starts[row] = source.RowStart(row);
        lengths[row] = source.RowLength(row);
    }
    // The caller's holder keeps the source alive while a new body is written.
    TBody target = GetWritableBody(body);
    for (int row = 0; row < height; row++) {
        RLELine::CRun* destination = target->AllocRow(lengths[row]);
        target->CommitRow(filter(row, starts[row], destination));
    }
    ReplaceChecked(body, target, line);
}

// Appends count empty rows.
void AppendEmptyRows(CRLEImageBody& target, int count) {
    for (int i = 0; i < count; i++) {
        target.AppendRow(emptyRow);
    }
}

// Runs of a row that reach into [left, right).
int RunsBetween(const RLELine::CRun* row, int left, int right) {
    int count = 0;
    for (; !row->IsTerminator(); row++) {
        if (row->End() > left && row->start < right) {
            count++;
        }
    }
    return count;
}

} // namespace

void CRLEImage::Crop(TBody& body, const OxObj::CRect& rect) {
    const CRLEImageBody& source = SourceOf(body, cropLine);
    const OxObj::CRect kept = IntersectionOf(rect, ImageRect(source));
    if (IsSameRect(kept, ImageRect(source))) {
        return;
    }
    const bool fullWidth = kept.left == 0 && kept.right == source.Width();
    // The exact size of the kept rows.
    int words = 0;
    for (int y = kept.top; y < kept.bottom; y++) {
        words += fullWidth ? source.RowLength(y) : RunsBetween(source.RowStart(y), kept.left, kept.right) + 1;
    }
    const TBody target(new CRLEImageBody(kept.right - kept.left, kept.bottom - kept.top, words));
    for (int y = kept.top; y < kept.bottom && !kept.IsEmpty(); y++) {
        if (fullWidth) {
            target->AppendRow(source.RowStart(y));
            continue;
        }
        const int length = RunsBetween(source.RowStart(y), kept.left, kept.right) + 1;
        RLELine::CRun* destination = target->AllocRow(length);
        target->CommitRow(RLELine::Crop(source.RowStart(y), kept.left, kept.right, destination, -kept.left, 1));
    }
    ReplaceChecked(body, target, cropLine);
}

void CRLEImage::AddMargins(TBody& body, int left, int top, int right, int bottom) {
    const CRLEImageBody& source = SourceOf(body, addMarginsLine);
    if (left < 0 || top < 0 || right < 0 || bottom < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, negativeMarginLine);
        return;
    }
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        return;
    }
    const TBody target(new CRLEImageBody(source.Width() + left + right, source.Height() + top + bottom,
                                         top + bottom + source.WordCount()));
    AppendEmptyRows(*target, top);
    for (int y = 0; y < source.Height(); y++) {
        if (left == 0) {
            target->AppendRow(source.RowStart(y));
            continue;
        }
        RLELine::CRun* destination = target->AllocRow(source.RowLength(y));
        target->CommitRow(RLELine::ShiftRows(source.RowStart(y), destination, left, 1));
    }
    AppendEmptyRows(*target, bottom);
    ReplaceChecked(body, target, addMarginsLine);
}

void CRLEImage::SwapAxes(TBody& body) {
    const CRLEImageBody& source = SourceOf(body, swapAxesLine);
    const int columns = source.Width();
    const int height = source.Height();
    OxObj::CArray<const RLELine::CRun*> rowStarts;
    rowStarts.SetSize(height);
    for (int y = 0; y < height; y++) {
        rowStarts[y] = source.RowStart(y);
    }
    // Runs of every column: half its number of vertical colour changes.
    OxObj::CArray<int> runs;
    runs.SetSize(columns + 1);
    RLELine::CountColumnRuns(rowStarts.Ptr(), runs.Ptr(), columns, height);
    int words = 0;
    for (int x = 0; x < columns; x++) {
        words += runs[x] + 1;
    }
    // Every new row is reserved at its counted length, then the vertical runs are
    // written into the rows column by column.
    const TBody target(new CRLEImageBody(height, columns, words));
    OxObj::CArray<RLELine::CRun*> newRows;
    newRows.SetSize(columns);
    for (int x = 0; x < columns; x++) {
        newRows[x] = target->AllocRow(runs[x] + 1);
        newRows[x][runs[x]] = RLELine::Terminator;
        target->CommitRow(newRows[x] + runs[x] + 1);
    }
    OxObj::CArray<std::int16_t*> positions;
    positions.SetSize(columns);
    for (int x = 0; x < columns; x++) {
        positions[x] = reinterpret_cast<std::int16_t*>(newRows[x]);
    }
    RLELine::TransposeRuns(rowStarts.Ptr(), positions.Ptr(), height);
    ReplaceChecked(body, target, swapAxesLine);
}

void CRLEImage::Invert(TBody& body) {
    const CRLEImageBody& source = SourceOf(body, invertLine);
    const TBody target(new CRLEImageBody(source.Width(), source.Height()));
    for (int y = 0; y < source.Height(); y++) {
        // The white runs of a row are at most one more than its black runs.
        RLELine::CRun* destination = target->AllocRow(source.RowLength(y) + 1);
        target->CommitRow(RLELine::Invert(source.RowStart(y), destination, source.Width(), 1));
    }
    ReplaceChecked(body, target, invertLine);
}

void CRLEImage::RemoveShortRuns(TBody& body, int length) {
    RewriteRows(body, removeShortRunsLine, [length](int, const RLELine::CRun* row, RLELine::CRun* destination) {
        return RLELine::RemoveShortRuns(row, destination, length, 1);
    });
}

void CRLEImage::CloseGaps(TBody& body, int gap) {
    RewriteRows(body, closeGapsLine, [gap](int, const RLELine::CRun* row, RLELine::CRun* destination) {
        return RLELine::CloseGaps(row, destination, gap, 1);
    });
}

void CRLEImage::DilateRows(TBody& body, int a, int gap) {
    const int width = SourceOf(body, dilateRowsLine).Width();
    // Runs start inside the width, so a run moved by the width already reaches every
    // later start, and one narrowed by the width vanishes; the limit keeps moved ends
    // inside the 16-bit range.
    const int d = std::clamp(a, -width, width);
    RewriteRows(body, dilateRowsLine, [d, gap, width](int, const RLELine::CRun* row, RLELine::CRun* destination) {
        if (d > 0) {
            RLELine::ExtendRight(row, destination, d, 1);
        } else {
            RLELine::ShrinkRight(row, destination, -d, 1);
        }
        RLELine::Crop(destination, 0, width, destination, 0, 1);
        return RLELine::CloseGaps(destination, destination, gap, 1);
    });
}

void CRLEImage::ClipToRect(TBody& body, const OxObj::CRect& rect) {
    const OxObj::CRect image = ImageRect(SourceOf(body, clipToRectLine));
    const OxObj::CRect kept = IntersectionOf(rect, image);
    if (IsSameRect(kept, image)) {
        return;
    }
    const bool empty = kept.IsEmpty();
    RewriteRows(body, clipToRectLine, [&](int y, const RLELine::CRun* row, RLELine::CRun* destination) {
        if (empty || y < kept.top || y >= kept.bottom) {
            *destination = RLELine::Terminator;
            return destination + 1;
        }
        return RLELine::Crop(row, kept.left, kept.right, destination, 0, 1);
    });
}

void CRLEImage::ClipToRegion(TBody& body, const Rgn::CRegion& region) {
    const CRLEImageBody& source = SourceOf(body, clipToRegionLine);
    Rgn::CRegion clip;
    Rgn::Intersect(clip, region, Rgn::CRegion(ImageRect(source)));
    if (clip.IsRectangle()) {
        ClipToRect(body, clip.GetBoundingRect());
        return;
    }
    // A run cut by the region's runs may become several: rows can grow, so the result
    // is a new body.
    const TBody target(new CRLEImageBody(source.Width(), source.Height()));
    int bandEnd = INT_MIN;
    for (int y = 0; y < source.Height(); y++) {
        if (y >= bandEnd) {
            clip.SelectRow(y);
            bandEnd = clip.RowIndex()[clip.CurrentBand() + 1].y;
        }
        RLELine::CRun* destination = target->AllocRow(source.RowLength(y) + clip.SelectedRowSize());
        target->CommitRow(RLELine::And(source.RowStart(y), clip.SelectedRow(), destination));
    }
    ReplaceChecked(body, target, clipToRegionLine);
}

OxObj::CPtr<Image::IImageDocument> CRLEImage::ToImageDocument(const CRLEImageBody& body, int parameter) {
    CCallerMemoryScope callerMemory;
    const OxObj::CPtr<OxObj::IObject> created = OxObj::DoCreateObject(u"Image.ImageServices");
    if (created.IsNull()) {
        OX_INTERNAL_ERROR_AT(sourceName, missingServicesLine);
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return OxObj::CPtr<Image::IImageDocument>();
    }
    const OxObj::CPtr<Image::IImageServices> services = OxObj::CastObject<Image::IImageServices>(created.Get());
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateBWDocument(document, body.Width(), body.Height(), parameter);
    OxObj::CPtr<Image::IImage> writerSource;
    services->GetWriterSource(writerSource, document.Get());
    const OxObj::CPtr<Image::IImageWriter> anyWriter = writerSource->GetWriter();
    const OxObj::CPtr<Image::IRLEImageWriter> writer = OxObj::CastObject<Image::IRLEImageWriter>(anyWriter.Get());
    const int lines = writerSource->GetInfo()->GetHeight();
    OX_ASSERT(lines == body.Height());
    for (int y = 0; y < std::min(lines, body.Height()); y++) {
        const int words = body.RowLength(y);
        // A row the host's buffer cannot hold would be written past its end.
        OX_ASSERT(words <= writer->GetRowCapacity());
        Image::CRLEPair* line = writer->GetRow(y);
        const RLELine::CRun* row = body.RowStart(y);
        for (int i = 0; i < words; i++) {
            line[i] = Image::CRLEPair{row[i].start, row[i].end};
        }
        writer->CommitRow(y, line + words);
        writer->ReleaseRow(y);
    }
    return document;
}

CIndexedRLEImage::CIndexedRLEImage(int width, int height, int chunkSize)
    : width(width), height(height), rows(width, height, chunkSize) {}

bool CIndexedRLEImage::IsValid() const {
    const int largestImageWidth = 32767;
    return width > 0 && height > 0 && width < largestImageWidth && rows.AreRowsValid(width);
}

// The plain image of the rows [top, bottom): the runs whose component keep accepts,
// clipped to [left, right); the other rows empty.
template <class TKeep>
OxObj::CPtr<CRLEImageBody> CIndexedRLEImage::PlainImageOf(int left, int top, int right, int bottom, TKeep keep,
                                                          int line) const {
    if (RowsFilled() != height) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
    int words = height;
    for (int y = top; y < bottom; y++) {
        words += static_cast<int>(RowEnd(y) - RowStart(y)) - 1;
    }
    const OxObj::CPtr<CRLEImageBody> image(new CRLEImageBody(width, height, words));
    for (int y = 0; y < height; y++) {
        if (y < top || y >= bottom || left >= right) {
            image->AppendRow(emptyRow);
            continue;
        }
        RLELine::CRun* destination = image->AllocRow(static_cast<int>(RowEnd(y) - RowStart(y)));
        RLELine::CRun* position = destination;
        for (const CIndexedRun* entry = RowStart(y); !entry->run.IsTerminator(); entry++) {
            const int start = std::max<int>(entry->run.start, left);
            const int end = std::min(entry->run.End(), right);
            if (start < end && keep(entry->component)) {
                *position++ = RLELine::CRun{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
            }
        }
        *position++ = RLELine::Terminator;
        image->CommitRow(position);
    }
    if (!image->IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, line);
    }
    return image;
}

OxObj::CPtr<CRLEImageBody> CIndexedRLEImage::ToRLEImage() const {
    return PlainImageOf(
            0, 0, width, height, [](std::int32_t) { return true; }, toRLEImageLine);
}

OxObj::CPtr<CRLEImageBody> CIndexedRLEImage::ToRLEImageInRect(const CRectangularArea& rect) const {
    return PlainImageOf(
            rect.left, rect.top, rect.right, rect.bottom, [](std::int32_t) { return true; }, toRLEImageInRectLine);
}

OxObj::CPtr<CRLEImageBody> CIndexedRLEImage::ToRLEImageOfIndexes(const CRectangularArea& rect,
                                                                 const TComponentSet& components) const {
    return PlainImageOf(
            rect.left, rect.top, rect.right, rect.bottom,
            [&components](std::int32_t component) { return components.Has(component); }, toRLEImageOfIndexesLine);
}

OxObj::CPtr<CRLEImageBody> CIndexedRLEImage::ToRLEImageOfList(const CRectangularArea& rect,
                                                              const OxObj::CArray<std::int32_t>& components) const {
    // The set's hash size starts at the prime number not below 30.
    const int initialSetSize = 31;
    TComponentSet set(initialSetSize);
    for (int i = 0; i < components.Size(); i++) {
        set.Add(components[i], true);
    }
    return ToRLEImageOfIndexes(rect, set);
}
