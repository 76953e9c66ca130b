#include "Core/RunLength/ImageReader.h"

#include <algorithm>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "Host/ImageServices.h"
#include "Host/Region.h"

namespace {

const char* const sourceName = "ImageReader";
const int powerOutOfRangeLine = 487;
const int hostFlagLine = 488;
const int rowsLeftLine = 557;
const int invalidResultLine = 558;
const int readNoImageLine = 402;
const int readPowerLine = 403;
const int readRowsLeftLine = 465;
const int readInvalidLine = 466;
const int cropLengthLine = 787;

const RLELine::CRun emptyRow[1] = {RLELine::Terminator};

// A reduced run: starts after the last written end open a new run, others extend it.
class CReducedRowWriter {
public:
    explicit CReducedRowWriter(RLELine::CRun* destination) : position(destination) {}

    void Add(int start, int end) {
        if (start >= end) {
            return;
        }
        if (start > lastEnd) {
            *position++ = RLELine::CRun{static_cast<std::int16_t>(start), static_cast<std::int16_t>(end)};
            lastEnd = end;
        } else if (end > lastEnd) {
            position[-1].end = static_cast<std::int16_t>(end);
            lastEnd = end;
        }
    }
    RLELine::CRun* Finish() {
        *position++ = RLELine::Terminator;
        return position;
    }

private:
    RLELine::CRun* position;
    int lastEnd = -1;
};

// Two rows merged into one of half the width, a reduced pixel being black when its
// 2 x 2 block holds two black pixels in one row or one column (or more). A run of the
// first row that starts strictly before the second row's next run opens a merged run
// at its ceiling half; one opened by the second row starts at its floor half only when
// the first row has a run starting at the same column. The merged run grows over the
// runs of either row that reach it; an end shared by both rows counts one column
// further, and the run closes at the floor half of its end.
RLELine::CRun* MergeTwoPixelRule(const RLELine::CRun* first, const RLELine::CRun* second, RLELine::CRun* destination) {
    CReducedRowWriter writer(destination);
    const RLELine::CRun* f = first;
    const RLELine::CRun* s = second;
    while (!f->IsTerminator() || !s->IsTerminator()) {
        int reducedStart;
        int end;
        bool closedBySecond = false;
        if (f->start < s->start) {
            reducedStart = (f->start + 1) >> 1;
            end = f->End();
        } else {
            reducedStart = f->start == s->start ? s->start >> 1 : (s->start + 1) >> 1;
            end = s->End();
            s++;
            closedBySecond = true;
        }
        // end is the second row's end while closedBySecond holds, else the end of the
        // first row's run in hand.
        for (;;) {
            if (closedBySecond) {
                const int c = end;
                // First-row runs that end before c are passed over.
                while (!f->IsTerminator() && f->start <= c && f->End() < c) {
                    f++;
                }
                if (f->IsTerminator() || c < f->start) {
                    end = c;
                    break;
                }
                end = f->End() == c ? c + 1 : f->End();
                closedBySecond = false;
            }
            if (s->IsTerminator() || end < s->start) {
                f++;
                break;
            }
            end = s->End();
            s++;
            closedBySecond = true;
        }
        writer.Add(reducedStart, end >> 1);
    }
    return writer.Finish();
}

// Two rows merged into one of half the width, a reduced pixel being black when any of
// its four pixels is.
RLELine::CRun* MergeAnyPixel(const RLELine::CRun* first, const RLELine::CRun* second, RLELine::CRun* destination) {
    RLELine::Or(first, second, destination);
    return RLELine::Halve(destination, destination, 1);
}

// The row without its one-pixel runs that have no black pixel of the mask in the
// column before, the same column or the column after.
RLELine::CRun* RemoveIsolatedPixels(const RLELine::CRun* row, const RLELine::CRun* mask, RLELine::CRun* destination) {
    RLELine::CRun* position = destination;
    for (; !row->IsTerminator(); row++) {
        if (row->End() - row->start > 1) {
            *position++ = *row;
            continue;
        }
        while (!mask->IsTerminator() && mask->End() < row->start) {
            mask++;
        }
        // The mask run reaches column start - 1 (its end is at least start) and must
        // begin at start + 1 at the latest.
        if (!mask->IsTerminator() && mask->start <= row->start + 1) {
            *position++ = *row;
        }
    }
    *position++ = RLELine::Terminator;
    return position;
}

} // namespace

int ReducedSize(int size, int factor) { return size > 0 ? (size + factor - 1) / factor : size / factor; }

CImageReader::CImageReader(int width, int factor, bool anyPixel, CRLEImageBody& target)
    : factor(factor), anyPixelReduction(anyPixel), target(target), rowWords((width + 3) / 2 + 1) {
    accumulator.SetSize(rowWords * factor);
    scratch.SetSize(rowWords);
}

void CImageReader::Feed(const RLELine::CRun* row) {
    if (factor == 1) {
        target.AppendRow(row);
        return;
    }
    RLELine::CopyRows(row, accumulator.Ptr() + rowsHeld * rowWords, 1);
    if (++rowsHeld == factor) {
        MergeGroup();
    }
}

void CImageReader::MergeGroup() {
    // The rows are merged in pairs until one is left; every merged row is written over
    // the first row of its pair.
    for (int n = factor; n > 1; n /= 2) {
        for (int pair = 0; pair < n / 2; pair++) {
            const RLELine::CRun* a = accumulator.Ptr() + 2 * pair * rowWords;
            const RLELine::CRun* b = a + rowWords;
            if (anyPixelReduction) {
                MergeAnyPixel(a, b, scratch.Ptr());
            } else {
                MergeTwoPixelRule(a, b, scratch.Ptr());
            }
            RLELine::CopyRows(scratch.Ptr(), accumulator.Ptr() + pair * rowWords, 1);
        }
    }
    target.AppendRow(accumulator.Ptr());
    rowsHeld = 0;
}

bool CImageReader::IsReductionPower(int power) {
    if (power < 0 || power > LargestReductionPower) {
        OX_INTERNAL_ERROR_AT(sourceName, powerOutOfRangeLine);
        return false;
    }
    return true;
}

void CImageReader::Finish(int height) {
    for (int y = height; y < ReducedSize(height, factor) * factor; y++) {
        Feed(emptyRow);
    }
    if (rowsHeld != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, rowsLeftLine);
    }
    if (!target.IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, invalidResultLine);
    }
}

OxObj::CPtr<CRLEImageBody> CImageReader::Reduce(const OxObj::CPtr<CRLEImageBody>& body, int flags, int power) {
    if (!IsReductionPower(power)) {
        return body;
    }
    if ((flags & IRF_HostBit) != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, hostFlagLine);
        return body;
    }
    if (flags == 0 && power == 0) {
        return body;
    }
    const CRLEImageBody& source = *body.operator->();
    const int width = source.Width();
    const int height = source.Height();
    const bool removeIsolated = (flags & IRF_RemoveIsolatedPixels) != 0;
    OxObj::CArray<RLELine::CRun> mask;
    OxObj::CArray<RLELine::CRun> cleaned;
    if (removeIsolated) {
        mask.SetSize((width + 3) / 2 + 1);
        cleaned.SetSize((width + 3) / 2 + 1);
    }
    return ReduceRows(width, height, (flags & IRF_AnyPixelReduction) != 0, power, [&](int y) {
        const RLELine::CRun* row = source.RowStart(y);
        if (!removeIsolated) {
            return row;
        }
        const RLELine::CRun* aboveRow = y > 0 ? source.RowStart(y - 1) : emptyRow;
        const RLELine::CRun* belowRow = y + 1 < height ? source.RowStart(y + 1) : emptyRow;
        RLELine::Or(aboveRow, belowRow, mask.Ptr());
        RemoveIsolatedPixels(row, mask.Ptr(), cleaned.Ptr());
        return static_cast<const RLELine::CRun*>(cleaned.Ptr());
    });
}

OxObj::CPtr<CRLEImageBody> CImageReader::Read(Image::IImage* image, const OxObj::CArray<OxObj::CRect>& regionRects,
                                              int flags, int power) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, readNoImageLine);
    }
    if (power < 0 || power > LargestReductionPower) {
        OX_INTERNAL_ERROR_AT(sourceName, readPowerLine);
    }
    const int factor = 1 << power;
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    if (region.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    region->SetRects(regionRects);
    const OxObj::CRect bounds = region->GetBoundingRect();
    const int width = image->GetInfo()->GetWidth();
    const int height = image->GetInfo()->GetHeight();
    const int reducedHeight = ReducedSize(height, factor);
    const OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(ReducedSize(width, factor), reducedHeight));
    if (region->IsEmpty()) {
        for (int y = 0; y < reducedHeight; y++) {
            result->AppendRow(emptyRow);
        }
        return result;
    }
    CImageReader reader(width, factor, (flags & IRF_AnyPixelReduction) != 0, *result.operator->());
    for (int y = 0; y < bounds.top / factor; y++) {
        result->AppendRow(emptyRow);
    }
    for (int y = 0; y < bounds.top % factor; y++) {
        reader.Feed(emptyRow);
    }
    OxObj::CPtr<Image::IImageModification> modification =
            OxObj::CreateObject<Image::IImageModification>(u"Image.ImageModification");
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    if (modification.IsNull() || services.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    modification->GetRegionPart()->SetRegion(region.Get());
    // Outside the region the image reads as white.
    modification->SetFill(Image::WhiteColorValue);
    OxObj::CPtr<Image::IImage> binarised;
    services->ReadImage(binarised, image, 0, modification.Get(), (flags & 3) | Image::RIF_BlackWhite);
    OxObj::CPtr<Image::IImageReader> lines = binarised->GetReader();
    Image::IRLEImageReader* rows = dynamic_cast<Image::IRLEImageReader*>(lines.Get());
    if (rows == nullptr) {
        OX_INTERNAL_ERROR_AT("Errors.h", 128);
    }
    // The host presents the whole image: the rows of the region's bounds are taken.
    const int lineCount = binarised->GetInfo()->GetHeight();
    const int first = lineCount == height ? bounds.top : 0;
    const int last = lineCount == height ? std::min(bounds.bottom, height) : lineCount;
    for (int y = first; y < last; y++) {
        reader.Feed(reinterpret_cast<const RLELine::CRun*>(rows->GetRow(y)));
        rows->ReleaseRow(y);
    }
    const int k = ReducedSize(bounds.bottom, factor);
    for (int y = bounds.bottom; y < factor * k; y++) {
        reader.Feed(emptyRow);
    }
    for (int y = k; y < reducedHeight; y++) {
        result->AppendRow(emptyRow);
    }
    if (reader.rowsHeld != 0) {
        OX_INTERNAL_ERROR_AT(sourceName, readRowsLeftLine);
    }
    if (!result->IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, readInvalidLine);
    }
    return result;
}

OxObj::CPtr<CRLEImageBody> CropBody(const OxObj::CPtr<CRLEImageBody>& body, const OxObj::CRect& rect) {
    const CRLEImageBody& source = *body.operator->();
    if (rect.left == 0 && rect.top == 0 && rect.right == source.Width() && rect.bottom == source.Height()) {
        return body;
    }
    const OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(rect.right - rect.left, rect.bottom - rect.top));
    OxObj::CArray<RLELine::CRun> row;
    row.SetSize((source.Width() + 3) / 2 + 2);
    for (int y = rect.top; y < rect.bottom; y++) {
        RLELine::CRun* out = row.Ptr();
        if (y >= 0 && y < source.Height()) {
            for (const RLELine::CRun* run = source.RowStart(y); !run->IsTerminator(); run++) {
                const int start = std::max<int>(run->start, rect.left);
                const int end = std::min<int>(run->End(), rect.right);
                if (start < end) {
                    const RLELine::CRun shifted{static_cast<std::int16_t>(start - rect.left),
                                                static_cast<std::int16_t>(end - rect.left)};
                    if (shifted.End() - shifted.start != end - start) {
                        OX_INTERNAL_ERROR_AT(sourceName, cropLengthLine);
                    }
                    *out++ = shifted;
                }
            }
        }
        *out = RLELine::Terminator;
        result->AppendRow(row.Ptr());
    }
    return result;
}
