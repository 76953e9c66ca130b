/*
 * Moves the PDF-creation options between their object and the settings section, with one name
 * table and one set of defaults for loading, storing and resetting.
 */
#include "Options/Settings/CreatePdfOptions.h"

#include "OxObj/Setup.h"

const WCHAR* const CreatePdfSection = u"CreatePDF";

namespace {

// The null name ends the table, not the 0, which is also the value of "compression".
const OxObj::CEnumItem sizeNames[] = {{0, u"compression"}, {1, u"noncompression"}, {2, u"pdfadocument"}, {0, nullptr}};
constexpr int defaultSize = 1;
constexpr int defaultFlags = 0;

} // namespace

void CCreatePDFOptions::Load() {
    Size = OxObj::CSetupEnum(CreatePdfSection, u"Size", defaultSize, sizeNames).Get();
    Flags = OxObj::CSetup<int>(CreatePdfSection, u"Flags", defaultFlags).Get();
}

void CCreatePDFOptions::Store() const {
    OxObj::CSetupEnum(CreatePdfSection, u"Size", defaultSize, sizeNames).Set(Size);
    OxObj::CSetup<int>(CreatePdfSection, u"Flags", defaultFlags).Set(Flags);
}

void CCreatePDFOptions::Reset() {
    Size = defaultSize;
    Flags = defaultFlags;
}
