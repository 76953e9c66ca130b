#include "BodyTextSize.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "FontSizeMeter.h"

namespace Engine::Export {

namespace {

// Half points by which the heights of a paragraph of the body text may give
// another size than those of the body's lines: the step a size is measured in.
constexpr int nearHalfPoints = 1;

int HalfPoints(double points) { return static_cast<int>(std::lround(points * 2)); }

using TFace = std::tuple<TDocFontFamily, bool, bool>;

TFace FaceOf(const CDocParagraph& paragraph) { return {paragraph.Family, paragraph.Bold, paragraph.Italic}; }

} // namespace

void EvenBodyTextSize(const std::vector<CDocParagraph*>& paragraphs, int resolution) {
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
    const double size = Median(sizes) / 2.0;
    for (CDocParagraph* paragraph : members) {
        paragraph->FontSize = size;
    }
}

} // namespace Engine::Export
