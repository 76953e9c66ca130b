// "BarcodeRecognizerSession" on ZXing-C++: reads the barcode of each barcode
// text the layout library hands over.
//
// A text's pixels are the black-and-white rows of its block's rectangle
// (IBarcodeBlock::GetBlackCount with a buffer); ZXing reads them in every
// quarter turn, restricted to the symbologies of the block parameters' type
// mask:
//   0x1 Code 39      0x2 Code 93       0x4 Code 128   0x8 Codabar
//   0x10 EAN-13      0x40 EAN-8        0x80 UPC-A     0x100 UPC-E
//   0x200 ITF        0x400 DataBar     0x800 DataBar Expanded
//   0x20 PDF417      0x8000 QR Code
//   0x10000 Data Matrix (square and elongated)      0x20000 Aztec
// Postal bar codes (0x1000) and patch codes (0x4000) are not read by this
// recogniser: a mask asking only for them reads nothing.
//
// What a reading reports (the record fields of IBarcodeText):
//   characters  one record per UTF-16 code of the decoded text, in order;
//               quality 100 (ZXing returns only readings that passed the
//               symbology's check digits or error correction); rectangle:
//               a linear code's characters share its length evenly, a
//               two-dimensional code's characters each get the symbol's
//               rectangle; flags 0.
//   value 1     the symbology's mask bit above;
//   value 2     the symbol's turn: 0x1 upright, 0x2 a quarter turn
//               clockwise, 0x4 upside down, 0x8 a quarter turn anticlockwise;
//   value 3     a linear code's number of scan lines that agreed (not set
//               for two-dimensional codes).
// A text whose block holds no readable symbol gets no record.
#pragma once

#include "Host/Sessions.h"

namespace EngineHost {

class CBarcodeSession : public Barcodes::IBarcodeRecognizerSession {
public:
    // Reads every text in order; the callback after each may stop the run.
    void Run(Barcodes::IBarcodeText** texts, int count, Barcodes::IBarcodeRecognizerCallback* callback) override;

    // Reads one text; returns the symbol's rectangle (empty when none was read).
    static OxObj::CRect Read(Barcodes::IBarcodeText* text);
};

} // namespace EngineHost
