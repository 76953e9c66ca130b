// The preprocessing data of a page that the library stores on the page
// layout between calls (created by the name "ImagePreprocessingData").
#pragma once

#include "OxObj/Object.h"

class CImagePreprocessingData : public OxObj::IObject {
public:
    CImagePreprocessingData() = default;
    ~CImagePreprocessingData() override = default;

    void Serialize(OxObj::CArchive& archive) override;

    // -1 while not set.
    int GetResolution() const { return resolution; }
    void SetResolution(int value) { resolution = value; }

private:
    int resolution = -1;
};
