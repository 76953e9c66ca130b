#include "ImageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "EngineHost/GreyCounts.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

namespace EngineHost {

using OxObj::CPoint;
using OxObj::CRect;
using OxObj::CSize;

CImageBuffer::CImageBuffer(int colorKind, int width, int height, int xResolution, int yResolution) {
    const BYTE white = colorKind == Image::CK_BlackWhite ? 0 : 255;
    Shape(colorKind, width, height, xResolution, yResolution, &white);
}

CImageBuffer CImageBuffer::Unset(int colorKind, int width, int height, int xResolution, int yResolution) {
    CImageBuffer buffer;
    buffer.Shape(colorKind, width, height, xResolution, yResolution, nullptr);
    return buffer;
}

void CImageBuffer::Shape(int colorKind_, int width_, int height_, int xResolution_, int yResolution_,
                         const BYTE* value) {
    if (colorKind_ < Image::CK_BlackWhite || colorKind_ > Image::CK_Color || width_ < 0 || height_ < 0) {
        OX_INTERNAL_ERROR();
    }
    colorKind = colorKind_;
    width = width_;
    height = height_;
    xResolution = xResolution_;
    yResolution = yResolution_;
    const size_t count = static_cast<size_t>(width) * height * BytesPerPixel();
    if (value != nullptr) {
        pixels.assign(count, *value);
    } else {
        pixels.resize(count);
    }
}

int CImageBuffer::Luma(int x, int y) const {
    const BYTE* pixel = Row(y) + static_cast<size_t>(x) * BytesPerPixel();
    switch (colorKind) {
    case Image::CK_BlackWhite:
        return pixel[0] != 0 ? 0 : 255;
    case Image::CK_Gray:
        return pixel[0];
    default:
        // The same weights as the colour values: (9798 R + 19235 G + 3735 B) >> 15.
        return (9798 * pixel[2] + 19235 * pixel[1] + 3735 * pixel[0]) >> 15;
    }
}

void CImageBuffer::Paint(int x, int y, const Image::CColorValue& color) {
    BYTE* pixel = Row(y) + static_cast<size_t>(x) * BytesPerPixel();
    switch (colorKind) {
    case Image::CK_BlackWhite:
        pixel[0] = color.Darkness >= 128 ? 1 : 0;
        break;
    case Image::CK_Gray:
        pixel[0] = static_cast<BYTE>(255 - color.Darkness);
        break;
    default:
        pixel[0] = color.Blue;
        pixel[1] = color.Green;
        pixel[2] = color.Red;
    }
}

void CImageBuffer::CopyPixel(int x, int y, const CImageBuffer& from, int fromX, int fromY) {
    const int bytes = BytesPerPixel();
    if (from.colorKind != colorKind) {
        OX_INTERNAL_ERROR();
    }
    std::copy_n(from.Row(fromY) + static_cast<size_t>(fromX) * bytes, bytes, Row(y) + static_cast<size_t>(x) * bytes);
}

CImageBuffer CImageBuffer::ConvertedTo(int kind) const {
    if (kind == colorKind) {
        return *this;
    }
    CImageBuffer result = Unset(kind, width, height, xResolution, yResolution);
    result.CopyConverted(*this, CRect(0, 0, width, height));
    return result;
}

void CImageBuffer::CopyConverted(const CImageBuffer& from, const CRect& rect) {
    CRect clipped;
    if (from.width != width || from.height != height || !clipped.Intersect(rect, CRect(0, 0, width, height))) {
        return;
    }
    const int kind = colorKind;
    // One loop per pair of kinds, the luma rule of Luma written inline: a
    // page has millions of pixels.
    const auto convert = [&](auto luma) {
        for (int y = clipped.top; y < clipped.bottom; y++) {
            const BYTE* source = from.Row(y);
            BYTE* target = Row(y);
            if (kind == Image::CK_BlackWhite) {
                for (int x = clipped.left; x < clipped.right; x++) {
                    target[x] = luma(source, x) < 128 ? 1 : 0;
                }
            } else if (kind == Image::CK_Gray) {
                for (int x = clipped.left; x < clipped.right; x++) {
                    target[x] = static_cast<BYTE>(luma(source, x));
                }
            } else {
                for (int x = clipped.left; x < clipped.right; x++) {
                    std::fill_n(target + 3 * x, 3, static_cast<BYTE>(luma(source, x)));
                }
            }
        }
    };
    if (from.colorKind == kind) {
        const int bytes = BytesPerPixel();
        for (int y = clipped.top; y < clipped.bottom; y++) {
            std::copy_n(from.Row(y) + static_cast<size_t>(clipped.left) * bytes,
                        static_cast<size_t>(clipped.Width()) * bytes,
                        Row(y) + static_cast<size_t>(clipped.left) * bytes);
        }
    } else if (from.colorKind == Image::CK_BlackWhite) {
        convert([](const BYTE* row, int x) { return row[x] != 0 ? 0 : 255; });
    } else if (from.colorKind == Image::CK_Gray) {
        convert([](const BYTE* row, int x) { return int(row[x]); });
    } else {
        convert([](const BYTE* row, int x) {
            const BYTE* pixel = row + 3 * x;
            return (9798 * pixel[2] + 19235 * pixel[1] + 3735 * pixel[0]) >> 15;
        });
    }
}

void CImageBuffer::Fill(const CRect& rect, const Image::CColorValue& color) {
    CRect clipped;
    if (!clipped.Intersect(rect, CRect(0, 0, width, height))) {
        return;
    }
    // The pixel's bytes once, then copied along the rows.
    Paint(clipped.left, clipped.top, color);
    const int bytes = BytesPerPixel();
    const BYTE* pixel = Row(clipped.top) + static_cast<size_t>(clipped.left) * bytes;
    const BYTE first[3] = {pixel[0], bytes > 1 ? pixel[1] : BYTE(0), bytes > 2 ? pixel[2] : BYTE(0)};
    for (int y = clipped.top; y < clipped.bottom; y++) {
        BYTE* target = Row(y) + static_cast<size_t>(clipped.left) * bytes;
        if (bytes == 1) {
            std::fill_n(target, clipped.Width(), first[0]);
            continue;
        }
        for (int x = 0; x < clipped.Width(); x++) {
            std::copy_n(first, bytes, target + static_cast<size_t>(x) * bytes);
        }
    }
}

CImageBuffer CImageBuffer::Binarized(int threshold) const {
    CImageBuffer result = Unset(Image::CK_BlackWhite, width, height, xResolution, yResolution);
    // Held apart from the buffer: a byte written could be the width as far as
    // the compiler knows, and the row loop then could not use the vector unit.
    const int rowWidth = width;
    for (int y = 0; y < height; y++) {
        BYTE* target = result.Row(y);
        if (colorKind == Image::CK_Gray) {
            // A grey pixel is its own luma: the row is cut without a look at
            // the colour kind for every pixel (a page holds millions).
            const BYTE* source = Row(y);
            for (int x = 0; x < rowWidth; x++) {
                target[x] = source[x] < threshold ? 1 : 0;
            }
            continue;
        }
        for (int x = 0; x < width; x++) {
            target[x] = Luma(x, y) < threshold ? 1 : 0;
        }
    }
    return result;
}

namespace {

// The middle grey: ink below it on a black-and-white form, unless the image's
// own levels say otherwise.
constexpr int middleGrey = 128;
// A cut lighter than this is not taken: above it lie the greys of paper
// shading and of pale colour fields, not the edges of letters.
constexpr int lightestInkCut = 200;
// A lighter cut may add ink up to this many times the ink at the middle grey:
// blurred letters grow by their soft edges (about 1.5 times on a worn 200 dpi
// scan), a shaded field taken for ink grows far more.
constexpr uint64_t inkGrowthLimit = 2;

// Paper whose mean grey is at least this is white: on it (a clean scan, a
// page drawn from its PDF) the middle grey parts ink from paper, the soft
// edges of the letters are no lost strokes, and a lighter cut only thickens
// the letters ("Finland" read "Finiand").
constexpr double whitePaper = 248;
// The cut lies this many shares of cutShares of the way from the middle grey
// to Otsu's level: close enough to keep a blurred comma's tail, short of the
// level itself, where thickened letters start to run together.
constexpr int otsuShare = 3;
constexpr int cutShares = 4;

// Otsu's level of a histogram: the level that parts it into two classes of
// the most different means (the first level of the upper class).
int OtsuLevel(const std::vector<uint64_t>& histogram) {
    double count = 0;
    double sum = 0;
    for (size_t level = 0; level < histogram.size(); level++) {
        count += static_cast<double>(histogram[level]);
        sum += static_cast<double>(level) * static_cast<double>(histogram[level]);
    }
    double lowCount = 0;
    double lowSum = 0;
    double best = -1;
    int bestLevel = middleGrey;
    for (size_t level = 0; level + 1 < histogram.size(); level++) {
        lowCount += static_cast<double>(histogram[level]);
        lowSum += static_cast<double>(level) * static_cast<double>(histogram[level]);
        const double highCount = count - lowCount;
        if (lowCount == 0 || highCount == 0) {
            continue;
        }
        const double difference = lowSum / lowCount - (sum - lowSum) / highCount;
        const double between = lowCount * highCount * difference * difference;
        if (between > best) {
            best = between;
            bestLevel = static_cast<int>(level) + 1;
        }
    }
    return bestLevel;
}

// The first place from x on of a row of width pixels that holds ink (not 0),
// or width. Most of a page is paper: it is skipped eight pixels at a time.
int NextInk(const BYTE* row, int x, int width) {
    for (uint64_t eight = 0; x + 8 <= width; x += 8) {
        std::memcpy(&eight, row + x, sizeof eight);
        if (eight != 0) {
            break;
        }
    }
    while (x < width && row[x] == 0) {
        x++;
    }
    return x;
}

// The first place from x on that is paper (0), or width.
int NextPaper(const BYTE* row, int x, int width) {
    const void* paper = std::memchr(row + x, 0, static_cast<size_t>(width - x));
    return paper != nullptr ? static_cast<int>(static_cast<const BYTE*>(paper) - row) : width;
}

} // namespace

// A blurred or worn scan draws the thin parts of its letters (the tail of a
// comma, a hairline serif) in greys lighter than the middle grey: cut there,
// they fall away and a comma reads as a full stop. The cut follows the
// image's own levels instead, on grey paper: most of the way to Otsu's level
// between its ink and its paper, when that lies lighter than the middle grey
// and below the greys of shading, and the cut does not turn much more of the
// image into ink. Any other image is cut at the middle grey.
int CImageBuffer::InkThreshold(const std::vector<OxObj::CRect>& rects) const {
    if (colorKind == Image::CK_BlackWhite) {
        return middleGrey;
    }
    std::vector<uint64_t> histogram(256, 0);
    const OxObj::CRect whole(0, 0, width, height);
    CGreyCounts greys;
    for (const OxObj::CRect& rect : rects) {
        OxObj::CRect part;
        if (!part.Intersect(rect, whole)) {
            continue;
        }
        for (int y = part.top; y < part.bottom; y++) {
            if (colorKind == Image::CK_Gray) {
                greys.Add(Row(y) + part.left, part.right - part.left);
                continue;
            }
            for (int x = part.left; x < part.right; x++) {
                histogram[static_cast<size_t>(Luma(x, y))]++;
            }
        }
        greys.MoveTo(histogram.data());
    }
    const int otsu = OtsuLevel(histogram);
    if (otsu <= middleGrey || otsu > lightestInkCut) {
        return middleGrey;
    }
    double paperCount = 0;
    double paperSum = 0;
    for (int value = otsu; value < 256; value++) {
        paperCount += static_cast<double>(histogram[static_cast<size_t>(value)]);
        paperSum += static_cast<double>(value) * static_cast<double>(histogram[static_cast<size_t>(value)]);
    }
    if (paperCount == 0 || paperSum / paperCount >= whitePaper) {
        return middleGrey;
    }
    const int level = (otsuShare * otsu + (cutShares - otsuShare) * middleGrey) / cutShares;
    uint64_t inkAtMiddle = 0;
    uint64_t inkAtLevel = 0;
    for (int value = 0; value < level; value++) {
        (value < middleGrey ? inkAtMiddle : inkAtLevel) += histogram[static_cast<size_t>(value)];
    }
    inkAtLevel += inkAtMiddle;
    return inkAtMiddle > 0 && inkAtLevel <= inkGrowthLimit * inkAtMiddle ? level : middleGrey;
}

CImageBuffer CImageBuffer::Inverted() const {
    CImageBuffer result(*this);
    for (BYTE& value : result.pixels) {
        value = colorKind == Image::CK_BlackWhite ? static_cast<BYTE>(value ^ 1) : static_cast<BYTE>(255 - value);
    }
    return result;
}

CImageBuffer CImageBuffer::Rotated(int rotationCode) const {
    if (rotationCode == Image::RC_None) {
        return *this;
    }
    const CSize size = RotatedSize(width, height, rotationCode);
    const bool quarter = rotationCode == Image::RC_Turn90 || rotationCode == Image::RC_TurnMinus90;
    // Every pixel lands on a pixel of its own: the turned image is written whole.
    CImageBuffer result = Unset(colorKind, size.cx, size.cy, quarter ? yResolution : xResolution,
                                quarter ? xResolution : yResolution);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const CPoint target = RotatePoint(CPoint(x, y), width, height, rotationCode);
            result.CopyPixel(target.x, target.y, *this, x, y);
        }
    }
    return result;
}

CImageBuffer CImageBuffer::Cropped(const CRect& rect) const {
    CRect clipped;
    clipped.Intersect(rect, CRect(0, 0, width, height));
    CImageBuffer result = Unset(colorKind, clipped.Width(), clipped.Height(), xResolution, yResolution);
    for (int y = 0; y < clipped.Height(); y++) {
        std::copy_n(Row(clipped.top + y) + static_cast<size_t>(clipped.left) * BytesPerPixel(),
                    static_cast<size_t>(clipped.Width()) * BytesPerPixel(), result.Row(y));
    }
    return result;
}

CImageBuffer CImageBuffer::Scaled(int numerator, int denominator) const {
    if (numerator <= 0 || denominator <= 0) {
        OX_INTERNAL_ERROR();
    }
    if (numerator == denominator) {
        return *this;
    }
    const int newWidth = static_cast<int>(static_cast<int64_t>(width) * numerator / denominator);
    const int newHeight = static_cast<int>(static_cast<int64_t>(height) * numerator / denominator);
    CImageBuffer result = Unset(colorKind, newWidth, newHeight,
                                static_cast<int>(static_cast<int64_t>(xResolution) * numerator / denominator),
                                static_cast<int>(static_cast<int64_t>(yResolution) * numerator / denominator));
    const int bytes = BytesPerPixel();
    for (int y = 0; y < newHeight; y++) {
        const int top = static_cast<int>(static_cast<int64_t>(y) * denominator / numerator);
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<int64_t>(y + 1) * denominator / numerator));
        for (int x = 0; x < newWidth; x++) {
            const int left = static_cast<int>(static_cast<int64_t>(x) * denominator / numerator);
            const int right =
                    std::max(left + 1, static_cast<int>(static_cast<int64_t>(x + 1) * denominator / numerator));
            BYTE* target = result.Row(y) + static_cast<size_t>(x) * bytes;
            for (int channel = 0; channel < bytes; channel++) {
                int sum = 0;
                int any = 0;
                int count = 0;
                for (int sy = top; sy < std::min(bottom, height); sy++) {
                    for (int sx = left; sx < std::min(right, width); sx++) {
                        const BYTE value = Row(sy)[static_cast<size_t>(sx) * bytes + channel];
                        sum += value;
                        any |= value;
                        count++;
                    }
                }
                if (colorKind == Image::CK_BlackWhite) {
                    target[channel] = any != 0 ? 1 : 0;
                } else {
                    target[channel] = static_cast<BYTE>(count > 0 ? sum / count : 255);
                }
            }
        }
    }
    return result;
}

void CImageBuffer::GetRuns(int y, std::vector<Image::CRLEPair>& runs) const {
    const BYTE* row = Row(y);
    // Every row of a page is read this way: the row's pixels are scanned once,
    // into the thread's own list of runs, whose room is kept from row to row,
    // and the runs then copied into the caller's list at their exact size,
    // allocated once instead of growing run by run. The thread's list lives
    // from call to call, so it grows under the process's own manager, never
    // under a caller's call-long heap, which is freed at the call's end.
    thread_local std::vector<Image::CRLEPair> found;
    {
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        found.clear();
        for (int x = NextInk(row, 0, width); x < width; x = NextInk(row, x, width)) {
            const int start = x;
            x = NextPaper(row, x, width);
            found.push_back({static_cast<int16_t>(start), static_cast<int16_t>(x)});
        }
        found.push_back(Image::RLETerminator);
    }
    runs.assign(found.begin(), found.end());
}

void CImageBuffer::SetRuns(int y, const Image::CRLEPair* runs, int count) {
    BYTE* row = Row(y);
    std::fill_n(row, width, 0);
    for (int i = 0; i < count && !runs[i].IsTerminator(); i++) {
        const int start = std::clamp<int>(runs[i].Start, 0, width);
        const int end = std::clamp<int>(runs[i].End, start, width);
        std::fill(row + start, row + end, 1);
    }
}

CPoint RotatePoint(const CPoint& point, int width, int height, int rotationCode) {
    switch (rotationCode) {
    case Image::RC_Turn90:
        return CPoint(height - 1 - point.y, point.x);
    case Image::RC_TurnMinus90:
        return CPoint(point.y, width - 1 - point.x);
    case Image::RC_Turn180:
        return CPoint(width - 1 - point.x, height - 1 - point.y);
    default:
        return point;
    }
}

CRect RotateRect(const CRect& rect, int width, int height, int rotationCode) {
    switch (rotationCode) {
    case Image::RC_Turn90:
        return CRect(height - rect.bottom, rect.left, height - rect.top, rect.right);
    case Image::RC_TurnMinus90:
        return CRect(rect.top, width - rect.right, rect.bottom, width - rect.left);
    case Image::RC_Turn180:
        return CRect(width - rect.right, height - rect.bottom, width - rect.left, height - rect.top);
    default:
        return rect;
    }
}

int InverseRotation(int rotationCode) {
    switch (rotationCode) {
    case Image::RC_Turn90:
        return Image::RC_TurnMinus90;
    case Image::RC_TurnMinus90:
        return Image::RC_Turn90;
    default:
        return rotationCode;
    }
}

CSize RotatedSize(int width, int height, int rotationCode) {
    if (rotationCode == Image::RC_Turn90 || rotationCode == Image::RC_TurnMinus90) {
        return CSize(height, width);
    }
    return CSize(width, height);
}

int RotationCodeOfAngle(const OxObj::rational& degrees) {
    if (degrees == 0) {
        return Image::RC_None;
    }
    if (degrees == 90 || degrees == -270) {
        return Image::RC_Turn90;
    }
    if (degrees == -90 || degrees == 270) {
        return Image::RC_TurnMinus90;
    }
    if (degrees == 180 || degrees == -180) {
        return Image::RC_Turn180;
    }
    return -1;
}

} // namespace EngineHost
