/*
 * Wraps each locator class in a plain creating function and registers all three; their order here
 * is the order in which their candidates are gathered.
 */
#include "Stages/BarCode/BarcodeLocators.h"

#include "Stages/BarCode/Barcode1DExtractor.h"
#include "Stages/BarCode/BarcodePDF417Extractor.h"
#include "Stages/BarCode/Square2DBarcodeExtractor.h"

namespace {

template <class T>
std::unique_ptr<IBarcodeExtractor> Create() {
    return std::make_unique<T>();
}

} // namespace

void ConnectLibraryBarcodeLocators() {
    ConnectBarcodeLocators(
            {&Create<CBarcode1DExtractor>, &Create<CBarcodePDF417Extractor>, &Create<CSquare2DBarcodeExtractor>});
}
