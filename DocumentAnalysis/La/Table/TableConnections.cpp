#include "Table/TableConnections.h"

CTableConnections& TableConnections() {
    static CTableConnections connections;
    return connections;
}
