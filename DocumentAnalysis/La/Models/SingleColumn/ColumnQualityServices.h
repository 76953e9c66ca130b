#pragma once

// The column quality entries of the text-column services: each binds the column
// quality calculator to the context's extracted objects, CJK flag and mode flag
// 0x100, and rates the column with the lines the calculator collects from it.

// Fills BlocksQuality, SetQuality, LayoutQuality, ContentRegion, PairQuality and
// ObjectSequence of TextColumnServices(); the other entries are left as they are.
void ConnectColumnQualityServices();
