/*
 * Redraws a page with curved or slanted text lines so that the lines run level, by walking through
 * the source along a grid of local directions. Create picks a start column, then walks down and up
 * from the middle of the page; at each quarter-pixel step RenderRow walks right and left along the
 * text line and copies the pixels it meets into one output row. A position carries source and
 * output coordinates together, and Step advances both. The drawn extent gathers in the bounds, to
 * which the result is finally cropped.
 */
#include "Stages/CorrectedImages/StraightImageCreator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "Host/ImageServices.h"

namespace {

constexpr std::int64_t PixelUnit = 32768;
// One step along or across the lines: a quarter pixel.
constexpr std::int64_t QuarterPixel = 8192;
// The output leaves room for lines that straighten longer than the page is wide.
constexpr double OutputGrowth = 1.3;
// Start columns are tried in the middle half of the page, about a hundred of them.
constexpr int StartColumnTries = 100;
// The value of an output row before it is drawn.
constexpr BYTE GrayBlank = 0;
constexpr BYTE ColorBlank = 255;
// A tiny term that keeps the line fit's determinant off zero.
constexpr double FitEpsilon = 10 * DBL_EPSILON; // 5 x 2^-51

// Left and Right follow the text line; Up and Down cross it at a right angle.
enum TDirection { Left = 0, Right = 1, Up = 2, Down = 3 };

} // namespace

// The bounds start inverted, left and top at the maximum and right and bottom at 0, so the first
// drawn row sets them through min and max.
CStraightImageCreator::CStraightImageCreator(Image::IImage* source, const CDisplacementGrid& displacements)
    : sourceImage(source), grid(displacements), bounds(INT_MAX, INT_MAX, 0, 0) {
    if (source == nullptr) {
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 152);
        return;
    }
    const int kind = source->GetColorKind();
    if (kind == Image::CK_Gray) {
        grayReader = OxObj::CastObject<Image::IGrayImageReader>(source->GetReader().Get());
        pixelBytes = 1;
    } else if (kind == Image::CK_Color) {
        rgbReader = OxObj::CastObject<Image::IRGBImageReader>(source->GetReader().Get());
        pixelBytes = 3;
    } else {
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 157);
        return;
    }
    Image::IImageInfo* info = source->GetInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    resolution = info->GetHorizontalResolution();
    if (resolution != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 160);
        return;
    }
    // A page 1000 wide gets an output 1300 wide. The size and pixelBytes must be set before
    // CreateOutputImage, which uses them for the image and the choice of writer.
    outputWidth = static_cast<int>(std::ceil(width * OutputGrowth));
    outputHeight = static_cast<int>(std::ceil(height * OutputGrowth));
    CreateOutputImage();
}

CStraightImageCreator::~CStraightImageCreator() = default;

void CStraightImageCreator::CreateOutputImage() {
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageInfo> info;
    services->MakeImageInfo(info, sourceImage->GetInfo(), outputWidth, outputHeight, resolution);
    services->CreateImage(output, info.Get());
    if (pixelBytes == 1) {
        grayWriter = OxObj::CastObject<Image::IGrayImageWriter>(output->GetWriter().Get());
    } else {
        rgbWriter = OxObj::CastObject<Image::IRGBImageWriter>(output->GetWriter().Get());
    }
}

void CStraightImageCreator::Step(int direction, CPosition& p) const {
    // The position must lie inside the source, since it selects the grid cell; callers therefore
    // test InsideSource before each step. Source pixel 20 falls in cell 2, as cells are 8 pixels
    // wide.
    const CDisplacementStep& d =
            grid.At(static_cast<int>(p.y / PixelUnit) / GridCellSize, static_cast<int>(p.x / PixelUnit) / GridCellSize);
    switch (direction) {
    case Left:
        p.x -= d.dx;
        p.y -= d.dy;
        p.ox -= QuarterPixel;
        break;
    case Right:
        p.x += d.dx;
        p.y += d.dy;
        p.ox += QuarterPixel;
        break;
    // Crossing the line uses the cell's vector turned a quarter: Down adds (-dy, dx) and Up adds
    // (dy, -dx). For a level line with the step (8192, 0), Down moves the source position a
    // quarter pixel straight down.
    case Up:
        p.x += d.dy;
        p.y -= d.dx;
        p.oy -= QuarterPixel;
        break;
    case Down:
        p.x -= d.dy;
        p.y += d.dx;
        p.oy += QuarterPixel;
        break;
    default:
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 395);
    }
}

bool CStraightImageCreator::InsideSource(const CPosition& p) const {
    // Compared in units of 1/32768 pixel with the right and bottom edges exclusive, so a position
    // that passes converts to a valid column and row.
    return p.x >= 0 && p.x < width * PixelUnit && p.y >= 0 && p.y < height * PixelUnit;
}

OxObj::CPtr<Image::IImage> CStraightImageCreator::Create() {
    // One slot for each source row, filled by SourceRow on first use. It has to exist before the
    // traces start; FindStartColumn reads only the grid and no pixels.
    lines.assign(height, nullptr);
    const int startColumn = FindStartColumn();
    if (startColumn < 0) {
        // Too narrow to hold a line: nothing to straighten.
        return sourceImage;
    }
    // The walk starts at the middle row of both images, and the start column is scaled to the
    // output: column 400 of 1000 becomes 520 of 1300.
    const CPosition start{startColumn * PixelUnit, (height / 2) * PixelUnit,
                          (static_cast<std::int64_t>(startColumn) * outputWidth / width) * PixelUnit,
                          (outputHeight / 2) * PixelUnit};
    const int bottom = TraceVertical(Down, start);
    const int top = TraceVertical(Up, start);
    // Rows stay locked during both traces because neighbouring text lines read the same ones; only
    // the rows that were fetched are released.
    for (int y = 0; y < height; y++) {
        if (lines[y] != nullptr) {
            (pixelBytes == 1 ? static_cast<Image::IImageReader*>(grayReader.Get())
                             : static_cast<Image::IImageReader*>(rgbReader.Get()))
                    ->ReleaseRow(y);
            lines[y] = nullptr;
        }
    }
    bounds.top = std::min(bounds.top, top);
    bounds.bottom = std::max(bounds.bottom, bottom);
    return CutToBounds();
}

// Draws an output row at every step and returns the last one drawn, or the start row when nothing
// was drawn. The position is passed by value, so both directions begin at the same place.
int CStraightImageCreator::TraceVertical(int direction, CPosition p) {
    if (direction != Up && direction != Down) {
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 440);
        return 0;
    }
    int last = static_cast<int>(p.oy / PixelUnit);
    while (InsideSource(p) && p.oy >= 0 && p.oy < outputHeight * PixelUnit) {
        // Four quarter steps fall into one output row, so going down it is drawn up to four times
        // and the last drawing stays. No row between the start and the end is skipped.
        RenderRow(p);
        last = static_cast<int>(p.oy / PixelUnit);
        Step(direction, p);
    }
    return last;
}

BYTE* CStraightImageCreator::WriterRow(int y) {
    return pixelBytes == 1 ? reinterpret_cast<BYTE*>(grayWriter->GetRow(y))
                           : reinterpret_cast<BYTE*>(rgbWriter->GetRow(y));
}

void CStraightImageCreator::CommitWriterRow(int y) {
    if (pixelBytes == 1) {
        grayWriter->CommitRow(y);
        grayWriter->ReleaseRow(y);
    } else {
        rgbWriter->CommitRow(y);
        rgbWriter->ReleaseRow(y);
    }
}

void CStraightImageCreator::RenderRow(const CPosition& p) {
    const int y = static_cast<int>(p.oy / PixelUnit);
    BYTE* row = WriterRow(y);
    // Clearing comes before both traces, as it also removes what an earlier quarter step drew in
    // this row. Pixels beyond the ends of the traces keep the blank value.
    std::memset(row, pixelBytes == 1 ? GrayBlank : ColorBlank, static_cast<size_t>(outputWidth) * pixelBytes);
    const int right = TraceHorizontal(Right, p, row);
    const int left = TraceHorizontal(Left, p, row);
    CommitWriterRow(y);
    bounds.left = std::min(bounds.left, left);
    bounds.right = std::max(bounds.right, right);
}

const BYTE* CStraightImageCreator::SourceRow(int y) {
    if (lines[y] == nullptr) {
        // A slanted line crosses several source rows and returns to them on later steps, so the
        // pointer is kept until Create releases it.
        lines[y] = pixelBytes == 1 ? reinterpret_cast<const BYTE*>(grayReader->GetRow(y))
                                   : reinterpret_cast<const BYTE*>(rgbReader->GetRow(y));
    }
    return lines[y];
}

int CStraightImageCreator::TraceHorizontal(int direction, CPosition p, BYTE* row) {
    if (direction != Left && direction != Right) {
        OX_INTERNAL_ERROR_AT("StraightImageCreator", 517);
        return 0;
    }
    int last = static_cast<int>(p.ox / PixelUnit);
    while (InsideSource(p) && p.ox >= 0 && p.ox < outputWidth * PixelUnit) {
        const BYTE* source = SourceRow(static_cast<int>(p.y / PixelUnit));
        const int column = static_cast<int>(p.ox / PixelUnit);
        // Copies the nearest pixel at or before the position without blending. Up to four steps
        // land in one column, and the last of them decides its value.
        std::memcpy(row + static_cast<size_t>(column) * pixelBytes,
                    source + static_cast<size_t>(p.x / PixelUnit) * pixelBytes, pixelBytes);
        last = column;
        Step(direction, p);
    }
    return last;
}

// Chooses the column whose path across the text lines is closest to a straight line. Returns -1
// when the middle half holds no column, as with a width of 1.
int CStraightImageCreator::FindStartColumn() const {
    const int step = std::max(1, width / StartColumnTries);
    const int y = height / 2;
    double best = DBL_MAX;
    int result = -1;
    std::vector<OxObj::CPoint> points;
    // A width of 1000 tries every tenth column from 250 to 740; below 200 the step is 1. On equal
    // deviations the leftmost column wins.
    for (int x = width / 4; x < (3 * width) / 4; x += step) {
        points.clear();
        CollectTracePoints(x, y, Down, points);
        CollectTracePoints(x, y, Up, points);
        const double deviation = GetTraceDeviation(points);
        if (deviation < best) {
            best = deviation;
            result = x;
        }
    }
    return result;
}

// Appends the pixels on the path from (x, y) until it leaves the source. The output coordinates
// stay unused here and do not limit the walk, so the grid's steps must lead out of the page.
void CStraightImageCreator::CollectTracePoints(int x, int y, int direction, std::vector<OxObj::CPoint>& points) const {
    CPosition p{x * PixelUnit, y * PixelUnit, 0, 0};
    while (InsideSource(p)) {
        points.emplace_back(static_cast<int>(p.x / PixelUnit), static_cast<int>(p.y / PixelUnit));
        Step(direction, p);
    }
}

// Fits y = f * x + g to the points by least squares and returns the sum of their distances from
// that line, not the mean.
double CStraightImageCreator::GetTraceDeviation(const std::vector<OxObj::CPoint>& points) {
    const double n = static_cast<double>(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const OxObj::CPoint& p : points) {
        sx += p.x;
        sy += p.y;
        sxx += static_cast<double>(p.x) * p.x;
        sxy += static_cast<double>(p.x) * p.y;
    }
    const double determinant = n * sxx - sx * sx + FitEpsilon;
    const double f = (n * sxy - sx * sy) / determinant;
    const double g = (sxx * sy - sx * sxy) / determinant;
    const double norm = std::sqrt(f * f + 1);
    double deviation = 0;
    for (const OxObj::CPoint& p : points) {
        // Dividing by the root of f * f + 1 turns the vertical offset into the perpendicular
        // distance: with f = 1, an offset of 2 counts as about 1.41.
        deviation += std::fabs(f * p.x - p.y + g) / norm;
    }
    return deviation;
}

OxObj::CPtr<Image::IImage> CStraightImageCreator::CutToBounds() {
    // Bounds still inverted mean that no row was drawn, and the output is returned uncropped.
    if (bounds.left > bounds.right || bounds.top > bounds.bottom) {
        return output;
    }
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    // The bounds hold the last drawn column and row; the region's right and bottom
    // lie one past them.
    region->SetRect(OxObj::CRect(bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1));
    OxObj::CPtr<Image::IImageTransformationServices> transformations =
            OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
    OxObj::CPtr<Image::IImage> cut;
    transformations->Crop(cut, output.Get(), region.Get(), Image::WhiteColorValue);
    return cut;
}
