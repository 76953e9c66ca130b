/*
 * Reads barcodes with ZXing from the black runs of layout blocks and writes each reading back into
 * its text object. Run takes the texts in order and hands each to Read, which turns the type mask
 * into ZXing formats, paints the block's runs into a grey image, decodes it and appends the
 * characters with their rectangles. The symbol table serves both directions: mask to formats
 * before decoding, format to mask bit afterwards. No state is kept between texts.
 */
#include "BarcodeSession.h"

#include <algorithm>
#include <climits>
#include <vector>

// Must stand before the ZXing header: it makes result.text() give UTF-8, which FromUtf8 below
// expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"

namespace EngineHost {

using OxObj::CRect;

namespace {

struct CSymbology {
    DWORD maskBit;
    ZXing::BarcodeFormats formats;
};

const CSymbology symbologies[] = {
        {0x1, ZXing::BarcodeFormat::Code39},
        {0x2, ZXing::BarcodeFormat::Code93},
        {0x4, ZXing::BarcodeFormat::Code128},
        {0x8, ZXing::BarcodeFormat::Codabar},
        {0x10, ZXing::BarcodeFormat::EAN13},
        {0x40, ZXing::BarcodeFormat::EAN8},
        {0x80, ZXing::BarcodeFormat::UPCA},
        {0x100, ZXing::BarcodeFormat::UPCE},
        {0x200, ZXing::BarcodeFormat::ITF},
        {0x400, ZXing::BarcodeFormat::DataBar},
        {0x800, ZXing::BarcodeFormat::DataBarExpanded},
        {0x20, ZXing::BarcodeFormat::PDF417},
        // Micro QR is not asked for: the library's Micro QR sampler ends the
        // process on an assertion for some damaged square codes, and one scanned
        // page must not stop a run.
        {0x8000, ZXing::BarcodeFormat::QRCode},
        {0x10000, ZXing::BarcodeFormat::DataMatrix},
        {0x20000, ZXing::BarcodeFormat::Aztec},
};

// Given to each character alike; no confidence is taken from ZXing.
const int readingQuality = 100;
// White paper round the rows: ZXing wants a quiet zone, which a tight block
// rectangle may have cut.
const int quietMargin = 16;

// Bits without a table entry are ignored, so the result may be empty.
ZXing::BarcodeFormats FormatsOf(DWORD mask) {
    ZXing::BarcodeFormats formats;
    for (const CSymbology& symbology : symbologies) {
        if ((mask & symbology.maskBit) != 0) {
            formats |= symbology.formats;
        }
    }
    return formats;
}

DWORD MaskBitOf(ZXing::BarcodeFormat format) {
    for (const CSymbology& symbology : symbologies) {
        if (symbology.formats.testFlag(format)) {
            return symbology.maskBit;
        }
    }
    return 0;
}

// Rounds an angle to the nearest quarter turn and gives it as one bit. Adding 360 keeps negative
// angles positive, 45 does the rounding: -90 gives 315 / 90 = 3, so 0x8; 44 gives 449 / 90 = 4,
// which wraps to 0, so 0x1.
DWORD TurnOf(int degrees) {
    switch (((degrees % 360) + 360 + 45) / 90 % 4) {
    case 0:
        return 0x1;
    case 1:
        return 0x2;
    case 2:
        return 0x4;
    default:
        return 0x8;
    }
}

bool IsLinear(ZXing::BarcodeFormat format) {
    return ZXing::BarcodeFormats(ZXing::BarcodeFormat::LinearCodes).testFlag(format);
}

} // namespace

CRect CBarcodeSession::Read(Barcodes::IBarcodeText* text) {
    Barcodes::IBarcodeBlock* block = text != nullptr ? text->GetBlock() : nullptr;
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    IBarcodeParameters* params = block->GetParameters();
    const ZXing::BarcodeFormats formats = FormatsOf(params != nullptr ? params->GetTypeMask() : 0);
    const CRect rect = block->GetRect();
    // ZXing takes an empty format set as all formats, so a mask with no known bit has to end here.
    if (formats.empty() || rect.IsEmpty()) {
        return CRect();
    }
    // The rows of the rectangle, relative to it, each ended by its terminator.
    OxObj::CArray<Image::CRLEPair> rows;
    block->GetBlackCount(rect, &rows);
    const int width = rect.Width() + 2 * quietMargin;
    const int height = rect.Height() + 2 * quietMargin;
    // One byte per pixel, white at first; the margin is never painted.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    int y = 0;
    // A row without black is just a terminator, so y counts terminators, not runs. The bound on y
    // keeps surplus rows out of the buffer.
    for (int i = 0; i < rows.Size() && y < rect.Height(); i++) {
        if (rows[i].IsTerminator()) {
            y++;
            continue;
        }
        uint8_t* row = pixels.data() + static_cast<size_t>(y + quietMargin) * width + quietMargin;
        const int start = std::clamp<int>(rows[i].Start, 0, rect.Width());
        const int end = std::clamp<int>(rows[i].End, 0, rect.Width());
        // The max turns a reversed run into an empty one.
        std::fill(row + start, row + std::max(start, end), uint8_t(0));
    }

    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result =
            ZXing::ReadBarcode(ZXing::ImageView(pixels.data(), width, height, ZXing::ImageFormat::Lum), hints);
    if (!result.isValid()) {
        return CRect();
    }
    // The symbol's bounds, in the coordinates of the text's image.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const ZXing::PointI& corner : result.position()) {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
        // Corners are pixels of the symbol, while CRect excludes right and bottom, hence the + 1.
        right = std::max(right, corner.x + 1);
        bottom = std::max(bottom, corner.y + 1);
    }
    // Takes off the margin and adds the block's origin: x 20 in a block at left 200 becomes 20 -
    // 16 + 200 = 204.
    CRect symbol(left - quietMargin + rect.left, top - quietMargin + rect.top, right - quietMargin + rect.left,
                 bottom - quietMargin + rect.top);
    symbol.Intersect(symbol, rect);
    const bool linear = IsLinear(result.format());
    if (linear && result.lineCount() <= 1) {
        // A linear code is found on one scan line: it spans the block's height.
        symbol.top = rect.top;
        symbol.bottom = rect.bottom;
    }

    const OxObj::CUnicodeString decoded = OxObj::CUnicodeString::FromUtf8(result.text());
    const int length = decoded.Length();
    // 0xA joins the bits 0x2 and 0x8, the two quarter turns, where characters follow each other
    // down the page.
    const bool vertical = (TurnOf(result.orientation()) & 0xA) != 0;
    for (int c = 0; c < length; c++) {
        CRect character = symbol;
        if (linear && !vertical) {
            // Both edges come from the same formula, so neighbours meet without gaps and the last
            // ends at the symbol's edge: width 100 with 3 characters gives 0-33, 33-66, 66-100.
            // The 64-bit product cannot overflow. Characters of two-dimensional codes keep the
            // whole symbol's rectangle.
            character.left = symbol.left + static_cast<int>(int64_t(symbol.Width()) * c / length);
            character.right = symbol.left + static_cast<int>(int64_t(symbol.Width()) * (c + 1) / length);
        } else if (linear) {
            character.top = symbol.top + static_cast<int>(int64_t(symbol.Height()) * c / length);
            character.bottom = symbol.top + static_cast<int>(int64_t(symbol.Height()) * (c + 1) / length);
        }
        text->AppendChar({static_cast<WORD>(decoded[c]), static_cast<int16_t>(readingQuality), character.left,
                          character.top, character.right, character.bottom, 0});
    }
    if (const DWORD bit = MaskBitOf(result.format()); bit != 0) {
        text->SetValue1(static_cast<int>(bit));
    }
    text->SetValue2(static_cast<int>(TurnOf(result.orientation())));
    if (linear && result.lineCount() > 0) {
        text->SetValue3(result.lineCount());
    }
    return symbol;
}

void CBarcodeSession::Run(Barcodes::IBarcodeText** texts, int count, Barcodes::IBarcodeRecognizerCallback* callback) {
    if (count < 0 || (count > 0 && texts == nullptr)) {
        OX_INTERNAL_ERROR();
    }
    for (int i = 0; i < count; i++) {
        const CRect symbol = Read(texts[i]);
        // The callback is told of unread blocks too, with the block's own rectangle. When it
        // answers false, the remaining texts stay untouched.
        if (callback != nullptr &&
            !callback->OnBarcode(i, symbol.IsEmpty() ? texts[i]->GetBlock()->GetRect() : symbol, 0)) {
            break;
        }
    }
}

} // namespace EngineHost
