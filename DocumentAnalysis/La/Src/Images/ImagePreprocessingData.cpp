#include "Src/Images/ImagePreprocessingData.h"

#include "OxObj/Archive.h"

void CImagePreprocessingData::Serialize(OxObj::CArchive& archive) {
    // The version precedes the resolution; this order is the stored format.
    archive.SerializeVersion(0);
    archive.Serialize(resolution);
}
