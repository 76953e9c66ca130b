// The library's own barcode locators, connected to the barcode extractor in
// the order they run.
#pragma once

// One-dimensional bars and patch codes, PDF417, square two-dimensional codes.
void ConnectLibraryBarcodeLocators();
