/*
 * Finds texture zones on a binarised page. The page is cut into square cells, and each cell
 * gathers counts of small components, short runs and the black gained by dilation. These counts
 * put it in a texture class, and cells of the stronger classes are joined with weaker ones into
 * zones. Each zone is then widened, given a kind and the speck limits for erasing it, and finally
 * trimmed to the texture measured inside it. Extract drives the steps in a fixed order, since they
 * share the cell list and the filled and dilated images.
 */
#include "Stages/Texture/TextureExtractor.h"

#include <algorithm>
#include <cstdint>

#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Session/LASession.h"
#include "Legacy/La7/InvertedZoneObjectsFinder.h"
#include "OxObj/Exception.h"
#include "Stages/Texture/TextureRectCalculators.h"
#include "Stages/Texture/TextureZoneBuilder.h"

namespace {

constexpr const char* sourceName = "TextureExtractor";

// Black pixels and runs of the image inside the rectangle.
void CountRunsInRect(const CRLEImageBody& image, const CRectangularArea& rect, int& black, int& runs) {
    black = 0;
    runs = 0;
    for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, image.Height()); y++) {
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator() && run->start < rect.right; run++) {
            const int s = std::max<int>(run->start, rect.left);
            const int e = std::min<int>(run->End(), rect.right);
            if (s < e) {
                black += e - s;
                runs++;
            }
        }
    }
}

} // namespace

// The distributor of small components to the cells; a friend of the extractor.
class CConnectedObjectDistributor : public CConnectedObjectsDestructor, public CSmallObjectDeterminant {
public:
    CConnectedObjectDistributor(CTextureExtractor& extractor, bool storing)
        : CSmallObjectDeterminant(extractor.areaUnit, extractor.extentUnit, !extractor.rules.legacy),
          extractor(extractor), storing(storing) {}

    // Takes over the areas handed to it: small ones are counted in their cells, then the whole
    // list is deleted.
    void Process(CBlackAreaList& areas) override {
        for (const CExtractionBlackArea* area = areas.First(); area != nullptr; area = area->Next()) {
            if (IsSmall(*area) && !area->rect.IsEmpty()) {
                Distribute(*area);
            }
        }
        areas.DeleteAll();
    }

    // Finishes the cells whose lower edge is exactly the end of the band, so their speck lists can
    // be freed while the page is still being read. In the counting pass the cells are already
    // finished and nothing happens.
    void FinishBand(int bottom) override {
        for (const CTextureExtractor::CGrid& grid : extractor.grids) {
            for (int i = grid.base; i < grid.base + grid.columns * grid.rows; i++) {
                CTextureCell& cell = *extractor.cells[i];
                if (cell.rect.bottom == bottom) {
                    extractor.FinishCell(cell);
                }
            }
        }
    }

private:
    CTextureExtractor& extractor;
    bool storing;

    void Distribute(const CExtractionBlackArea& area) {
        const int limit = extractor.rules.ComponentLimit();
        for (const CTextureExtractor::CGrid& grid : extractor.grids) {
            const std::vector<int>& map = *grid.map;
            const int x1 = map[area.rect.right - 1];
            const int y1 = map[area.rect.bottom - 1];
            // The component lies wholly in the margin left of or above the shifted grid.
            if (x1 < 0 || y1 < 0) {
                continue;
            }
            // A component that starts in the margin but reaches into the grid is counted from the
            // first cell. With cells of 72 and a shift of 36, columns 30 to 39 map to -1 and 0, so
            // it belongs to cell 0.
            const int x0 = std::max(map[area.rect.left], 0);
            const int y0 = std::max(map[area.rect.top], 0);
            for (int cy = y0; cy <= y1 && cy < grid.rows; cy++) {
                for (int cx = x0; cx <= x1 && cx < grid.columns; cx++) {
                    CTextureCell& cell = *extractor.cells[grid.base + cy * grid.columns + cx];
                    if (!storing) {
                        cell.smallComponents4++;
                        continue;
                    }
                    cell.smallComponents8++;
                    // A cell that reaches the limit is not corrected for lines, so its further
                    // specks need not be stored. Below the limit the list is complete, which
                    // CorrectLines relies on.
                    if (cell.smallComponents8 < limit) {
                        cell.components.push_back(CTextureSpeck{area.rect, area.pixelCount});
                    }
                }
            }
        }
    }
};

bool IsLegacyBlocksOnlySession() {
    return (GetSessionParameterAttributes(0) & 0x20) != 0 || (GetSessionParameterAttributes(2) & 0x400000) != 0;
}

// Also serves to copy a cell, by absorbing it into a fresh one. The speck list and the finished
// flag are not carried over.
void CTextureCell::Absorb(const CTextureCell& other) {
    rect.Union(rect, other.rect);
    smallComponents8 += other.smallComponents8;
    smallComponents4 += other.smallComponents4;
    shortRuns += other.shortRuns;
    shortRunsExpanded += other.shortRunsExpanded;
    extraBlack2 += other.extraBlack2;
    extraBlack4 += other.extraBlack4;
    black += other.black;
}

// Asks for many short runs that nearly all vanish once the image is dilated. With 400 short runs,
// at most 5 may remain, or 4 under the legacy rules.
bool CTextureRules::DenseShortRuns(const CTextureCell& cell) const {
    return cell.shortRuns >= 400 && cell.shortRunsExpanded <= cell.shortRuns / (legacy ? 100 : 80);
}

bool CTextureRules::FairShortRuns(const CTextureCell& cell) const {
    return cell.shortRuns >= 200 && cell.shortRunsExpanded <= cell.shortRuns / 30;
}

// Tests run from the strictest class to the weakest, so the first match wins. The ratio of the two
// extras tells how narrow the gaps are: if dilation by 2 gains almost as much black as dilation by
// 4, the gaps are nearly filled already. Given enough short runs, 900 against 1000 is sure high
// density (6300 > 6000), while 800 against 1000 is only possible (5600 < 6000, but 2400 > 2000).
TTextureClass CTextureRules::ClassOf(const CTextureCell& cell) const {
    const std::int64_t e2 = cell.extraBlack2;
    const std::int64_t e4 = cell.extraBlack4;
    if (DenseShortRuns(cell) && e2 * 7 > e4 * 6) {
        return TC_SureHighDensity;
    }
    if (FairShortRuns(cell) && e2 * 3 > e4 * 2) {
        return TC_PossibleHighDensity;
    }
    if (cell.smallComponents8 >= ComponentLimit() || DenseShortRuns(cell)) {
        return TC_SureTexture;
    }
    // More than 9 matches the lower bound in CorrectLines, so a cell corrected down to 9 or fewer
    // needs its short runs to remain texture.
    if (cell.smallComponents8 > 9 || FairShortRuns(cell)) {
        return TC_PossibleTexture;
    }
    return TC_NoTexture;
}

OxObj::CPtr<CRLEImageBody> DilateImage(const OxObj::CPtr<CRLEImageBody>& image, int d) {
    OxObj::CPtr<CRLEImageBody> result = image;
    if (d <= 0) {
        return result;
    }
    // Rows are dilated, the axes swapped so that columns become rows, and the same step repeated,
    // which gives a square dilation from a row operation. The second swap restores the
    // orientation.
    CRLEImage::DilateRows(result, d, 0);
    CRLEImage::SwapAxes(result);
    CRLEImage::DilateRows(result, d, 0);
    CRLEImage::SwapAxes(result);
    return result;
}

int CountBlackInRect(const CRLEImageBody& image, const CRectangularArea& rect) {
    int black = 0;
    int runs = 0;
    CountRunsInRect(image, rect, black, runs);
    return black;
}

// Keeps a pixel if the one directly above or below it is black. A horizontal line one pixel thick
// disappears, while a vertical line one pixel wide stays if it spans two rows or more.
OxObj::CPtr<CRLEImageBody> DropVerticallyIsolatedPixels(const OxObj::CPtr<CRLEImageBody>& image) {
    const int h = image->Height();
    // A single row has no neighbours and would be wiped out, so it is returned as it is.
    if (h <= 1) {
        return image;
    }
    const int w = image->Width();
    OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(w, h));
    std::vector<RLELine::CRun> either((w + 3) / 2 + 1);
    std::vector<RLELine::CRun> kept((w + 3) / 2 + 1);
    for (int y = 0; y < h; y++) {
        const RLELine::CRun* neighbours = nullptr;
        if (y == 0) {
            neighbours = image->RowStart(1);
        } else if (y == h - 1) {
            neighbours = image->RowStart(h - 2);
        } else {
            RLELine::Or(image->RowStart(y - 1), image->RowStart(y + 1), either.data());
            neighbours = either.data();
        }
        RLELine::And(image->RowStart(y), neighbours, kept.data());
        result->AppendRow(kept.data());
    }
    return result;
}

// The sizes are set for 300 pixels an inch and scaled with integer division. At 300 they are 72,
// 4, 20, 5 and 3; at 200 they become 48, 2, 13, 3 and 2. Below 100 the short run length is 0, and
// no run counts as short.
CTextureExtractor::CTextureExtractor(const OxObj::CPtr<CRLEImageBody>& image, int resolution, bool inverted)
    : image(image), resolution(resolution), inverted(inverted), cellSize(resolution * 72 / 300),
      expansion(resolution * 4 / 300), areaUnit(resolution * 20 / 300), extentUnit(resolution * 5 / 300),
      shortRun(resolution * 3 / 300), width(image->Width()), height(image->Height()) {
    rules.legacy = IsLegacyBlocksOnlySession();
}

// The ceiling is 3, 4, 5 and 5 area units for kinds 0 to 3, which is 60, 80, 100 and 100 pixels at
// 300 pixels an inch.
int CTextureExtractor::MaxAreaCeiling(int kind) const {
    if (kind < 0 || kind > 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 331);
    }
    return (kind < 2 ? kind + 3 : 5) * areaUnit;
}

int CTextureExtractor::MaxExtentCeiling(int kind) const {
    if (kind < 0 || kind > 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 349);
    }
    return (kind < 2 ? kind + 3 : 5) * extentUnit;
}

// Appends to zones and leaves earlier entries alone. The index maps and the filled image must
// exist before the main pass, and the cells and dilated images are released after it.
void CTextureExtractor::Extract(std::vector<CTextureZone>& zones) {
    // At a resolution below 5 the cell size rounds down to 0, and the index maps would divide by
    // it.
    if (cellSize == 0 || width <= 0 || height <= 0) {
        return;
    }
    const CBlackAreaPool pool;
    BuildIndexMaps();
    filledImage = FillInvertedBands();
    MainPass(zones);
    cells.clear();
    expandedImage = nullptr;
    dilated2 = nullptr;
    dilated4 = nullptr;
}

void CTextureExtractor::BuildIndexMaps() {
    // One map serves both columns and rows, hence the longer side. The extra entry allows an
    // exclusive end equal to the page width to be looked up.
    const int n = std::max(width, height) + 1;
    cellIndex.resize(n);
    for (int p = 0; p < n; p++) {
        cellIndex[p] = p / cellSize;
    }
    shiftedCellIndex.clear();
    const int half = cellSize / 2;
    // Under the legacy rules a second grid, shifted by half a cell, catches texture that straddles
    // the borders of the first. The value -1 marks positions before its first cell.
    if (rules.legacy && half > 0 && half < std::min(width, height)) {
        shiftedCellIndex.resize(n);
        for (int p = 0; p < n; p++) {
            shiftedCellIndex[p] = p < half ? -1 : (p - half) / cellSize;
        }
    }
}

// Paints wide bands, at least four times as wide as high, solid black where the finder reports
// them. Whatever stands inside them then adds no specks or short runs to the cells. Without such
// bands the input image itself is returned.
OxObj::CPtr<CRLEImageBody> CTextureExtractor::FillInvertedBands() const {
    CInvertedZoneObjectsFinder finder(image, resolution);
    finder.Run();
    std::vector<CRectangularArea> bands;
    for (const CImageObject* object = finder.Objects().First(); object != nullptr; object = object->Next()) {
        const auto* old = dynamic_cast<const COldImageObject*>(object);
        if (old == nullptr) {
            continue;
        }
        const CImageObjectClassBits bits = old->ClassBits();
        const CRectangularArea& r = object->Rect();
        if (bits.HasAny(0x200 | 0x1000) && !bits.HasAny(0x8000) && r.Width() >= 4 * r.Height() && !r.IsEmpty()) {
            bands.push_back(r);
        }
    }
    if (bands.empty()) {
        return image;
    }
    std::sort(bands.begin(), bands.end(), CRectangularArea::CompareByPosition(true));
    OxObj::CPtr<CRLEImageBody> filled(new CRLEImageBody(width, height));
    std::vector<RLELine::CRun> band;
    std::vector<RLELine::CRun> merged;
    std::size_t from = 0;
    for (int y = 0; y < height; y++) {
        // Skips just the leading bands that have ended. A finished band behind a taller one stays
        // in range, which is why the lower edge is tested again below.
        while (from < bands.size() && bands[from].bottom <= y) {
            from++;
        }
        band.clear();
        std::vector<std::pair<int, int>> spans;
        for (std::size_t i = from; i < bands.size() && bands[i].top <= y; i++) {
            if (bands[i].bottom > y) {
                spans.emplace_back(std::max<int>(bands[i].left, 0), std::min<int>(bands[i].right, width));
            }
        }
        // Bands on the same row may overlap or come in any horizontal order, and the runs of a row
        // must be sorted and joined.
        std::sort(spans.begin(), spans.end());
        for (const auto& [s, e] : spans) {
            AppendJoinedRun(band, s, e);
        }
        band.push_back(RLELine::Terminator);
        // A union has no more runs than both rows together, so this room is enough.
        merged.resize(image->RowLength(y) + band.size() + 1);
        RLELine::Or(image->RowStart(y), band.data(), merged.data());
        filled->AppendRow(merged.data());
    }
    return filled;
}

void CTextureExtractor::BuildCells() {
    cells.clear();
    grids.clear();
    const auto addGrid = [&](int offset, const std::vector<int>& map) {
        // The counts are rounded up so that a partial cell covers the remainder. With a width of
        // 2480 and cells of 72 there are 35 columns, the last one 32 pixels wide.
        CGrid grid{offset, (width - offset + cellSize - 1) / cellSize, (height - offset + cellSize - 1) / cellSize,
                   static_cast<int>(cells.size()), &map};
        for (int cy = 0; cy < grid.rows; cy++) {
            for (int cx = 0; cx < grid.columns; cx++) {
                auto cell = std::make_unique<CTextureCell>();
                const int left = offset + cx * cellSize;
                const int top = offset + cy * cellSize;
                cell->rect =
                        CRectangularArea(left, top, std::min(left + cellSize, width), std::min(top + cellSize, height));
                cells.push_back(std::move(cell));
            }
        }
        grids.push_back(grid);
    };
    if (cellIndex.empty()) {
        BuildIndexMaps();
    }
    addGrid(0, cellIndex);
    if (!shiftedCellIndex.empty()) {
        addGrid(cellSize / 2, shiftedCellIndex);
    }
}

int CTextureExtractor::CollectComponents(const CRLEImageBody& source, const CRectangularArea& rect,
                                         CConnectedObjectsProcessor& processor,
                                         const CConnectedChecker& checker) const {
    CBlackAreaList output;
    CBlackAreaSet set(output, source.Width(), nullptr, 0, CBlackAreaJoin(checker));
    int band = cellSize;
    const int half = cellSize / 2;
    // With a shifted grid, bands of half a cell end at the lower edges of full cells in both
    // grids, so FinishBand can match either.
    if (rules.legacy && half > 0 && half < std::min(source.Width(), source.Height())) {
        band = half;
    }
    return CollectComponentsInBands(set, output, source, rect, processor, band, cellSize);
}

// The first pass joins pixels diagonally too and stores specks for the line correction. The second
// counts 4-connected components, which split at diagonal contacts, and stores nothing.
void CTextureExtractor::DistributeComponents() {
    const CRectangularArea all(0, 0, width, height);
    const CConnected8Checker eight;
    CConnectedObjectDistributor storing(*this, true);
    CollectComponents(*filledImage, all, storing, eight);
    // Cells that no band finished (those near the bottom of the page) are corrected
    // too, so that small print there is not taken for texture.
    for (const auto& cell : cells) {
        if (!cell->finished) {
            FinishCell(*cell);
        }
    }
    const CConnected4Checker four;
    CConnectedObjectDistributor counting(*this, false);
    CollectComponents(*filledImage, all, counting, four);
}

void CTextureExtractor::FinishCell(CTextureCell& cell) const {
    if (cell.finished) {
        return;
    }
    // The correction subtracts from the count, so the flag is set to let it run once per cell.
    cell.finished = true;
    CorrectLines(cell);
    cell.components.clear();
    cell.components.shrink_to_fit();
}

// Takes specks that are lined up in a row or column, such as small print, out of the count. Each
// speck adds its extent plus 4 bins to a profile. Twelve specks 4 pixels high on one line give a
// total of 96, a mean m of 8 and a level of 6; their 8 bins of 12 stand above the level, and (96 +
// 4) / 8 = 12 specks are subtracted.
void CTextureExtractor::CorrectLines(CTextureCell& cell) const {
    if (!(9 < cell.smallComponents8 && cell.smallComponents8 < rules.ComponentLimit())) {
        return;
    }
    CHisto yProfile(cell.rect.top, cell.rect.bottom);
    CHisto xProfile(cell.rect.left, cell.rect.right);
    const auto add = [](CHisto& profile, int a, int b) {
        for (int i = std::max(a, profile.First()); i <= std::min(b, profile.Last()); i++) {
            profile.Bin(i)++;
        }
    };
    for (const CTextureSpeck& speck : cell.components) {
        add(yProfile, speck.rect.top - 2, speck.rect.bottom + 1);
        add(xProfile, speck.rect.left - 2, speck.rect.right + 1);
    }
    for (CHisto* profile : {&yProfile, &xProfile}) {
        // Once the rows have brought the count below 10, the cell is weak enough and the columns
        // are not examined.
        if (cell.smallComponents8 < 10) {
            break;
        }
        const int first = profile->First();
        const int last = profile->Last();
        std::int64_t total = 0;
        for (int i = first; i <= last; i++) {
            total += profile->Value(i);
        }
        const std::int64_t m = total / cell.smallComponents8;
        // Even a speck of one pixel adds 5 bins, so a smaller mean comes from clipping at the
        // cell's edges and is no use as a measure. The test also keeps m from being 0 in the
        // division below.
        if (m < 5) {
            continue;
        }
        // Evenly spread texture stays under this level. In a cell of 72 rows each bin holds about
        // a 72nd of the total, far less than a 15th.
        const std::int64_t level = total / 15;
        int i = first;
        while (i <= last) {
            while (i <= last && profile->Value(i) <= level) {
                i++;
            }
            if (i >= last) {
                break;
            }
            const int begin = i;
            while (i <= last && profile->Value(i) > level) {
                i++;
            }
            const int end = i;
            std::int64_t f = 0;
            for (int k = begin; k <= std::min(end, last); k++) {
                f += profile->Value(k);
            }
            // A line may be about three specks thick: with m = 8 the limit is 16 bins. It must
            // also hold at least a third of the total, or half under the legacy rules.
            const bool tooLong = end - begin > 3 * m - 8;
            const bool tooLight = rules.legacy ? f * 2 < total : f * 3 < total;
            if (!tooLong && !tooLight) {
                cell.smallComponents8 -= static_cast<int>((f + m / 2) / m);
            }
        }
    }
}

// Counts black runs and the white gaps between them alike, in the cells of both grids. With a
// width of 100, a short run of 3 and black at 10 to 12 and 14 to 20 (ends exclusive), the first
// run and the gap after it count, and the other pieces are too long.
void CTextureExtractor::CountShortRuns(const CRLEImageBody& source, bool expanded) {
    const CGrid& normal = grids[0];
    const CGrid* shifted = grids.size() > 1 ? &grids[1] : nullptr;
    const int half = cellSize / 2;
    for (int y = 0; y < source.Height() && y < height; y++) {
        const int rowBase = normal.base + cellIndex[y] * normal.columns;
        const int shiftedRow = y >= half && shifted != nullptr ? shiftedCellIndex[y] : -1;
        const auto count = [&](int a, int b) {
            if (b - a < 1 || b - a > shortRun) {
                return;
            }
            // The exclusive end is looked up as well, so a run that stops exactly at the cell's
            // right border is not counted.
            if (cellIndex[a] == cellIndex[b]) {
                CTextureCell& cell = *cells[rowBase + cellIndex[a]];
                (expanded ? cell.shortRunsExpanded : cell.shortRuns)++;
            }
            if (shiftedRow >= 0 && shiftedRow < shifted->rows && shiftedCellIndex[a] == shiftedCellIndex[b] &&
                shiftedCellIndex[a] >= 0 && shiftedCellIndex[a] < shifted->columns) {
                CTextureCell& cell = *cells[shifted->base + shiftedRow * shifted->columns + shiftedCellIndex[a]];
                (expanded ? cell.shortRunsExpanded : cell.shortRuns)++;
            }
        };
        int previousEnd = 0;
        for (const RLELine::CRun* run = source.RowStart(y); !run->IsTerminator(); run++) {
            const int s = std::min<int>(run->start, width);
            const int e = std::min<int>(run->End(), width);
            count(previousEnd, s);
            count(s, e);
            previousEnd = e;
        }
        // The white stretch after the last run counts too; in an empty row it is the whole width.
        count(previousEnd, width);
    }
}

// The extras are the black pixels that dilation by 2 and by 4 adds inside the rectangle. Both
// dilated images must have been built.
void CTextureExtractor::MeasureCoverage(CTextureCell& cell) const {
    cell.black = CountBlackInRect(*filledImage, cell.rect);
    cell.extraBlack2 = CountBlackInRect(*dilated2, cell.rect) - cell.black;
    cell.extraBlack4 = CountBlackInRect(*dilated4, cell.rect) - cell.black;
}

void CTextureExtractor::MainPass(std::vector<CTextureZone>& zones) {
    BuildCells();
    DistributeComponents();
    CountShortRuns(*filledImage, false);
    bool any = false;
    // At this point the expanded counts and the extras are still 0, so a cell can be rated too
    // high for its short runs but not too low. If none qualifies now, none would later, and the
    // costly dilations are skipped.
    for (const auto& cell : cells) {
        const TTextureClass c = rules.ClassOf(*cell);
        if (c < TC_SureHighDensity || c > TC_NoTexture) {
            OX_INTERNAL_ERROR_AT(sourceName, 937);
        }
        any = any || c != TC_NoTexture;
    }
    if (!any) {
        return;
    }
    expandedImage = DilateImage(filledImage, expansion);
    if (expandedImage->Width() != filledImage->Width() || expandedImage->Height() != filledImage->Height()) {
        OX_INTERNAL_ERROR_AT(sourceName, 409);
    }
    CountShortRuns(*expandedImage, true);
    // From here on the list no longer matches the grids, so both short-run counts must be
    // complete.
    std::erase_if(cells,
                  [&](const std::unique_ptr<CTextureCell>& cell) { return rules.ClassOf(*cell) == TC_NoTexture; });
    dilated2 = DilateImage(filledImage, 2);
    // At 300 to 374 pixels an inch the expansion is 4 and the same image serves twice.
    dilated4 = expansion == 4 ? expandedImage : DilateImage(filledImage, 4);
    for (const auto& cell : cells) {
        MeasureCoverage(*cell);
    }
    if (inverted) {
        // On an inverted page, drops cells that are more than half black and hold few components.
        // For a cell 72 pixels high that means under 10 by 8-connectivity and under 54 by
        // 4-connectivity.
        std::erase_if(cells, [](const std::unique_ptr<CTextureCell>& cell) {
            const int area = cell->rect.Width() * cell->rect.Height();
            return cell->black > area / 2 && cell->smallComponents8 < 10 &&
                   cell->smallComponents4 < cell->rect.Height() * 3 / 4;
        });
    }
    BuildZones();
    AdjustZoneRects();
    const std::size_t firstNew = zones.size();
    for (const auto& candidate : cells) {
        CTextureZone zone;
        if (MakeZone(*candidate, zone)) {
            zones.push_back(zone);
        }
    }
    // The new zones are sorted and filtered apart from those the caller already had. The sort must
    // come first, because RemoveContainedZones stops early on the strength of it.
    std::vector<CTextureZone> found(zones.begin() + static_cast<std::ptrdiff_t>(firstNew), zones.end());
    zones.resize(firstNew);
    std::sort(found.begin(), found.end(), [](const CTextureZone& a, const CTextureZone& b) {
        return CRectangularArea::CompareByPosition(true)(a.rect, b.rect);
    });
    RemoveContainedZones(found);
    CorrectZoneRects(found);
    zones.insert(zones.end(), found.begin(), found.end());
}

// Builds dense zones first, from sure cells helped by possible ones, then ordinary zones from what
// remains. Both results end up in cells, which from then on holds zones instead of grid cells.
void CTextureExtractor::BuildZones() {
    TTextureCells sureHigh;
    TTextureCells possibleHigh;
    // Going backwards keeps the indices still to be visited valid when a cell is erased.
    for (std::size_t i = cells.size(); i-- > 0;) {
        const TTextureClass c = rules.ClassOf(*cells[i]);
        if (c == TC_SureHighDensity) {
            sureHigh.push_back(std::move(cells[i]));
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (c == TC_PossibleHighDensity) {
            // The dense build gets a copy, because the original stays in the list and takes part
            // in the ordinary build as well.
            auto copy = std::make_unique<CTextureCell>();
            copy->Absorb(*cells[i]);
            possibleHigh.push_back(std::move(copy));
        }
    }
    CTextureZoneBuilder builder(resolution, rules.legacy);
    builder.Build(sureHigh, possibleHigh, true);
    TTextureCells other;
    for (std::size_t i = cells.size(); i-- > 0;) {
        const CTextureCell& cell = *cells[i];
        const TTextureClass c = rules.ClassOf(cell);
        // A possible high density cell with enough components or dense short runs stays behind as
        // a sure cell for the ordinary build; the others join as weaker support.
        if (c == TC_PossibleTexture || (c == TC_PossibleHighDensity && cell.smallComponents8 < rules.ComponentLimit() &&
                                        !rules.DenseShortRuns(cell))) {
            other.push_back(std::move(cells[i]));
            cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    builder.Build(cells, other, false);
    for (auto& zone : sureHigh) {
        cells.push_back(std::move(zone));
    }
}

// Widens the zones by up to half a cell, since texture rarely ends on a grid line.
void CTextureExtractor::AdjustZoneRects() {
    const int half = cellSize / 2;
    const CRectangularArea page(0, 0, width, height);
    for (const auto& candidate : cells) {
        CRectangularArea r = candidate->rect;
        const std::int64_t e2 = candidate->extraBlack2;
        const std::int64_t e4 = candidate->extraBlack4;
        const bool dense = e4 * 4 < e2 * 5 && ((rules.DenseShortRuns(*candidate) && e2 * 7 > e4 * 6) ||
                                               (rules.FairShortRuns(*candidate) && e2 * 3 > e4 * 2));
        if (dense) {
            CDenseTextureRectCalculator calculator(r, cellSize);
            calculator.Fill(image);
            const CRectangularArea t = calculator.GetRect();
            // A side where the measured texture touches the border moves out by half a cell, and
            // any other side moves to the measured edge. With half = 36 and a left edge of 144, a
            // measured 144 gives 108, while a measured 150 gives 150.
            r.left = static_cast<std::int16_t>(t.left == r.left ? r.left - half : t.left);
            r.top = static_cast<std::int16_t>(t.top == r.top ? r.top - half : t.top);
            r.right = static_cast<std::int16_t>(t.right == r.right ? r.right + half : t.right);
            r.bottom = static_cast<std::int16_t>(t.bottom == r.bottom ? r.bottom + half : t.bottom);
        } else {
            r.left = static_cast<std::int16_t>(r.left - half);
            r.top = static_cast<std::int16_t>(r.top - half);
            r.right = static_cast<std::int16_t>(std::max(r.right + half, static_cast<int>(r.left)));
            r.bottom = static_cast<std::int16_t>(std::max(r.bottom + half, static_cast<int>(r.top)));
        }
        // Widening can push a side beyond the page, even to negative coordinates, so the result is
        // clipped.
        candidate->rect = CRectangularArea::IntersectionOf(r, page);
    }
}

// Chooses the kind of a zone and measures the largest speck to erase in it. Kinds 2 and 3 are
// dense, 0 and 1 sparse. The result is false for an empty rectangle or for limits above the kind's
// ceilings.
bool CTextureExtractor::MakeZone(const CTextureCell& source, CTextureZone& zone) const {
    if (source.rect.IsEmpty()) {
        return false;
    }
    CTextureCell candidate;
    candidate.Absorb(source);
    // The rectangle has changed since the cells were measured, so the summed coverage is replaced
    // by a fresh measurement.
    MeasureCoverage(candidate);
    const CRectangularArea& rect = candidate.rect;
    const std::int64_t e2 = candidate.extraBlack2;
    const std::int64_t e4 = candidate.extraBlack4;
    const bool singlePixels = !rules.legacy;
    zone.rect = rect;
    // Dense means that dilation by 4 gains less than 1.25 times what dilation by 2 gains: 1200
    // against 1000 passes, 1300 does not.
    if (e4 * 4 < e2 * 5) {
        OxObj::CPtr<CRLEImageBody> filtered = filledImage;
        CRLEImage::ClipToRect(filtered, rect.ToRect());
        // The eraser also drops vertically isolated pixels before its sweep, so the limits are
        // taken from specks thinned in a similar way.
        filtered = DropVerticallyIsolatedPixels(filtered);
        CRLEImage::RemoveShortRuns(filtered, 1);
        CSmallConnectedObjectPropertiesCalculator calculator(areaUnit, extentUnit, singlePixels, rules.legacy);
        CollectComponents(*filtered, rect, calculator, CConnected4Checker());
        bool few = false;
        if (!rules.legacy) {
            // The area in whole cells, used to judge components per cell. A zone of 720 by 360
            // with cells of 72 gives 50, so fewer than 500 components make kind 3 and more than
            // 8000 make kind 2. Between these, kind 3 needs all the remaining tests to pass. Under
            // the legacy rules a dense zone is kind 2.
            const std::int64_t n = static_cast<std::int64_t>(rect.Height()) * rect.Width() / (cellSize * cellSize);
            const std::int64_t c8 = candidate.smallComponents8;
            if (c8 < 10 * n) {
                few = true;
            } else if (c8 > 160 * n || (c8 > 120 * n && c8 > candidate.smallComponents4 / 2)) {
                few = false;
            } else if (candidate.shortRunsExpanded >= candidate.shortRuns / 80) {
                few = false;
            } else if (static_cast<std::int64_t>(candidate.black) * 2 < static_cast<std::int64_t>(rect.Area())) {
                few = false;
            } else {
                few = e2 * 8 > e4 * 7;
            }
        }
        zone.kind = few ? 3 : 2;
        zone.maxArea = calculator.GetMaxArea();
        zone.maxExtent = calculator.GetMaxExtent();
    } else {
        CSmallConnectedObjectPropertiesCalculator eight(areaUnit, extentUnit, singlePixels, rules.legacy);
        CSmallConnectedObjectPropertiesCalculator four(areaUnit, extentUnit, singlePixels, rules.legacy);
        const std::int64_t count8 = CollectComponents(*filledImage, rect, eight, CConnected8Checker());
        const std::int64_t count4 = CollectComponents(*filledImage, rect, four, CConnected4Checker());
        int b = 0;
        int r = 0;
        int bE = 0;
        int rE = 0;
        CountRunsInRect(*filledImage, rect, b, r);
        CountRunsInRect(*expandedImage, rect, bE, rE);
        // 8-connected specks are chosen if dilation adds less than nine times their own black and
        // the runs before it are under 1.3 times those after it, for example 1200 against 1000.
        // They are also chosen if diagonal joining loses at most a tenth of the components and the
        // extra black grows by at least half from dilation 2 to 4.
        const std::int64_t s8 = eight.smallPixels;
        const bool takeEight =
                (s8 + bE - b < 10 * s8 && 10LL * r < 13LL * rE) || (count8 * 10 >= count4 * 9 && e4 * 2 >= e2 * 3);
        const CSmallConnectedObjectPropertiesCalculator& chosen = takeEight ? eight : four;
        zone.kind = takeEight ? 0 : 1;
        zone.maxArea = chosen.GetMaxArea();
        zone.maxExtent = chosen.GetMaxExtent();
    }
    // Larger specks could no longer be told from print by size, so such a zone is given up.
    return zone.maxArea <= MaxAreaCeiling(zone.kind) && zone.maxExtent <= MaxExtentCeiling(zone.kind);
}

// Drops a zone lying inside an earlier one unless it is of a higher kind and has at least a
// sixteenth of the outer area. A kind 2 zone inside a kind 0 zone therefore survives if it is not
// tiny.
void CTextureExtractor::RemoveContainedZones(std::vector<CTextureZone>& zones) const {
    for (std::size_t i = 0; i < zones.size(); i++) {
        const CTextureZone outer = zones[i];
        for (std::size_t j = i + 1; j < zones.size();) {
            const CTextureZone& inner = zones[j];
            // The zones come sorted by position, so the ones after this lie below the outer zone
            // as well.
            if (outer.rect.bottom < inner.rect.top) {
                break;
            }
            const bool contained = inner.rect.IsEmpty() || LiesInside(inner.rect, outer.rect);
            const bool weaker =
                    outer.kind >= inner.kind || 16LL * inner.rect.Area() < static_cast<std::int64_t>(outer.rect.Area());
            if (contained && weaker) {
                // The next zone moves into place j, so the index does not advance.
                zones.erase(zones.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                j++;
            }
        }
    }
}

// Trims each zone to the texture found inside it. The new rectangle may shrink but must not leave
// the old one, and breaking that rule is an internal error.
void CTextureExtractor::CorrectZoneRects(std::vector<CTextureZone>& zones) const {
    for (CTextureZone& zone : zones) {
        CRectangularArea t;
        if (zone.kind == 2 || zone.kind == 3) {
            CDenseTextureRectCalculator calculator(zone.rect, cellSize);
            calculator.Fill(filledImage);
            t = calculator.GetRect();
            if (!t.IsEmpty() && !LiesInside(t, zone.rect)) {
                OX_INTERNAL_ERROR_AT(sourceName, 1139);
            }
        } else if (zone.kind == 0 || zone.kind == 1) {
            CTextureRectCalculator calculator(zone.rect, cellSize, zone.maxArea, zone.maxExtent, !rules.legacy);
            // The connectivity must be the one the limits were measured with in MakeZone: 8 for
            // kind 0 and 4 for kind 1.
            if (zone.kind == 0) {
                CollectComponents(*filledImage, zone.rect, calculator, CConnected8Checker());
            } else {
                CollectComponents(*filledImage, zone.rect, calculator, CConnected4Checker());
            }
            t = calculator.GetRect();
            if (!t.IsEmpty() && !LiesInside(t, zone.rect)) {
                OX_INTERNAL_ERROR_AT(sourceName, 1156);
            }
        } else {
            OX_INTERNAL_ERROR_AT(sourceName, 1152);
        }
        // An empty measurement is stored too, and the zone stays in the list;
        // CTextureEraser::Erase passes over zones with an empty rectangle.
        zone.rect = t;
    }
}
