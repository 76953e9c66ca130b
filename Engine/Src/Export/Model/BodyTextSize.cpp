#include "BodyTextSize.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "CellSizes.h"
#include "FontSizeMeter.h"

namespace Engine::Export {

namespace {

// Half points by which the heights of a paragraph of the body text may give
// another size than those of the body's lines: the step a size is measured in.
constexpr int nearHalfPoints = 1;

// Line-to-line gaps of the body's paragraphs that tell its pitch.
constexpr size_t leastPitchGaps = 2;

int HalfPoints(double points) { return static_cast<int>(std::lround(points * 2)); }

using TFace = std::tuple<TDocFontFamily, bool, bool>;

TFace FaceOf(const CDocParagraph& paragraph) { return {paragraph.Family, paragraph.Bold, paragraph.Italic}; }

// The table's cells take the body's size when most of their lines are in the
// body's family and the middle of the sizes their paragraphs' heights give
// lies near the body's heights (bold heads and figures alike: a table is set
// in one size, a heading row in larger type aside).
void SizeTableAsBody(CDocTable& table, TDocFontFamily family, int bodyHeights, double bodySize, int resolution) {
    std::vector<int> heights;
    size_t lines = 0;
    size_t inFamily = 0;
    for (const CDocCell& cell : table.Cells) {
        for (const CDocParagraph& paragraph : cell.Paragraphs) {
            const double points = CFontSizeMeter::PointsOfLines(paragraph.Lines, resolution);
            if (points > 0 && paragraph.FontSize > 0) {
                heights.push_back(HalfPoints(points));
                lines += paragraph.Lines.size();
                inFamily += paragraph.Family == family ? paragraph.Lines.size() : 0;
            }
        }
    }
    if (heights.empty() || 2 * inFamily <= lines || std::abs(Median(heights) - bodyHeights) > nearHalfPoints) {
        return;
    }
    // A heading row set plainly larger than the table keeps its size.
    std::vector<int> sizes;
    for (const CDocCell& cell : table.Cells) {
        for (const CDocParagraph& paragraph : cell.Paragraphs) {
            if (paragraph.FontSize > 0) {
                sizes.push_back(HalfPoints(paragraph.FontSize));
            }
        }
    }
    const double tableSize = Median(sizes) / 2.0;
    for (CDocCell& cell : table.Cells) {
        for (CDocParagraph& paragraph : cell.Paragraphs) {
            if (paragraph.FontSize > 0 && !PlainlyLargerCellSize(paragraph.FontSize, tableSize)) {
                paragraph.FontSize = bodySize;
            }
        }
    }
}

// The body's size, no larger than its lines stand within the page's pitch:
// the middle of the body's pitches, line to line. A page of ragged lines is
// many paragraphs of a line or two, too few lines each to tell their pitch,
// but all of them set at the body's pitch.
double BodyWithinPitch(const std::vector<CDocParagraph*>& members, double size, int resolution) {
    std::vector<double> pitches;
    for (const CDocParagraph* paragraph : members) {
        if (paragraph->Lines.size() >= 2 && paragraph->LinePitch > 0) {
            pitches.insert(pitches.end(), paragraph->Lines.size() - 1, paragraph->LinePitch);
        }
    }
    if (pitches.size() < leastPitchGaps) {
        return size;
    }
    return CFontSizeMeter::WithinPitch(size, PixelsToPoints(Median(pitches), resolution));
}

} // namespace

void EvenBodyTextSize(const std::vector<CDocParagraph*>& paragraphs, int resolution,
                      const std::vector<CDocTable*>& tables) {
    struct CMeasured {
        CDocParagraph* Paragraph;
        int Heights; // the size its letters' heights give, in half points
    };
    std::vector<CMeasured> measured;
    std::map<TFace, size_t> linesOfFace;
    for (CDocParagraph* paragraph : paragraphs) {
        const double points = CFontSizeMeter::PointsOfLines(paragraph->Lines, resolution);
        if (points > 0 && paragraph->FontSize > 0) {
            measured.push_back({paragraph, HalfPoints(points)});
            linesOfFace[FaceOf(*paragraph)] += paragraph->Lines.size();
        }
    }
    if (measured.empty()) {
        return;
    }
    TFace face = linesOfFace.begin()->first;
    for (const auto& [each, lines] : linesOfFace) {
        face = lines > linesOfFace[face] ? each : face;
    }
    std::vector<int> heights;
    for (const CMeasured& each : measured) {
        if (FaceOf(*each.Paragraph) == face) {
            heights.insert(heights.end(), each.Paragraph->Lines.size(), each.Heights);
        }
    }
    const int body = Median(heights);
    std::vector<CDocParagraph*> members;
    std::vector<int> sizes;
    for (const CMeasured& each : measured) {
        if (FaceOf(*each.Paragraph) == face && std::abs(each.Heights - body) <= nearHalfPoints) {
            members.push_back(each.Paragraph);
            sizes.insert(sizes.end(), each.Paragraph->Lines.size(), HalfPoints(each.Paragraph->FontSize));
        }
    }
    const double size = BodyWithinPitch(members, Median(sizes) / 2.0, resolution);
    for (CDocParagraph* paragraph : members) {
        paragraph->FontSize = size;
    }
    for (CDocTable* table : tables) {
        SizeTableAsBody(*table, std::get<TDocFontFamily>(face), body, size, resolution);
    }
}

} // namespace Engine::Export
