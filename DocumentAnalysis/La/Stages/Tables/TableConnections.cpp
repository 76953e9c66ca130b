#include "Stages/Tables/TableConnections.h"

#include "Core/ObjectsMap/LineBuilder.h"
#include "Stages/Separators/SeparatorLineRelation.h"
#include "Stages/Tables/Generators/CommonTextTableCellsMerger.h"
#include "Stages/Tables/Quality/TableQualityCalculator.h"

namespace {

CQuality RateStructureQuality(CTableStructure& structure, bool modeFlag) {
    return RateTableStructure(structure, modeFlag);
}

CQuality RateStructureCellsShape(CTableStructure& structure) {
    return CTableQualityCalculator(structure, false, false).CalculateCellsShapeQuality();
}

// The table's text lines: the builder joins words more readily across gaps and shifts
// than on running text, and keeps punctuation out of the lines.
void BuildTableLines(int resolution, CImageObjectList& lines, const OxObj::CArray<CImageObject*>& words,
                     const OxObj::CArray<CImageObject*>& anchors) {
    CLineBuilder builder(resolution, lines, words, anchors, true);
    builder.SetGapFactor(OxObj::rational(75, 100));
    builder.SetShiftFactor(OxObj::rational(60, 100));
    builder.SetAnchorFactor(OxObj::rational(2, 1));
    builder.SetNoDiacritics(false);
    builder.SetNoPunctuation(true);
    builder.Build();
}

// The first of the lines whose underline or rule the separator is.
CImageObject* FindRelatedLine(CExtractedImageObjects& objects, const CImageObject& separator,
                              const OxObj::CArray<CImageObject*>& lines) {
    const CSeparatorLineRelation relation(objects);
    OxObj::CArray<CImageObject*> candidates;
    candidates.Add(const_cast<CImageObject*>(&separator));
    for (CImageObject* line : lines) {
        const auto* textLine = dynamic_cast<const CLineImageObject*>(line);
        if (textLine != nullptr && relation.FindRelatedSeparator(*textLine, candidates) != nullptr) {
            return line;
        }
    }
    return nullptr;
}

// The table code's own services and those of the line and separator stages are
// connected from the start; the other neighbouring subsystems connect theirs at start-up.
CTableConnections MakeConnections() {
    CTableConnections connections;
    connections.rateStructure = RateStructureQuality;
    connections.rateCellsShape = RateStructureCellsShape;
    connections.buildTableLines = BuildTableLines;
    connections.findRelatedLine = FindRelatedLine;
    connections.mergeCommonTextCells = MergeCommonTextCells;
    return connections;
}

} // namespace

CTableConnections& TableConnections() {
    static CTableConnections connections = MakeConnections();
    return connections;
}
