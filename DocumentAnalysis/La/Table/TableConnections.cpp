#include "Table/TableConnections.h"

#include "Table/TableQualityCalculator.h"

namespace {

CQuality RateStructureQuality(CTableStructure& structure, bool modeFlag) {
    return RateTableStructure(structure, modeFlag);
}

CQuality RateStructureCellsShape(CTableStructure& structure) {
    return CTableQualityCalculator(structure, false, false).CalculateCellsShapeQuality();
}

// The table code's own services are connected from the start; the neighbouring
// subsystems connect theirs at start-up.
CTableConnections MakeConnections() {
    CTableConnections connections;
    connections.rateStructure = RateStructureQuality;
    connections.rateCellsShape = RateStructureCellsShape;
    return connections;
}

} // namespace

CTableConnections& TableConnections() {
    static CTableConnections connections = MakeConnections();
    return connections;
}
