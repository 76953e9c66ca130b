#pragma once

// Connects the table code's connections to the stages of the neighbouring
// subsystems that the module's start-up brings in: the white separator extractor
// (the white gaps between a table's columns), the inversion detector (light cells
// on dark ground), the orientation expert (the turned text of a cell) and the
// rebuilding of text lines from their letters (the header tests of single-line
// tables, and the lines of turned text in a table).

void ConnectTableNeighbourServices();
