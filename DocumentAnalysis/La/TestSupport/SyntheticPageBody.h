#pragma once

// The run-length body of a synthetic page, for the stages that read run-length images.

#include <cstdint>
#include <vector>

#include "Core/RunLength/RLEImageBody.h"
#include "TestSupport/SyntheticPage.h"

inline OxObj::CPtr<CRLEImageBody> BodyOfPage(const CSyntheticPage& page) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(page.Width(), page.Height()));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < page.Height(); y++) {
        row.clear();
        for (const auto& run : page.Row(y)) {
            row.push_back(RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)});
        }
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}
