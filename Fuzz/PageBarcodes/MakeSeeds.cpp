// Writes the seed inputs of the barcode harness into a folder: small page
// images (at most about 2,000 pixels, so that the fuzzer can keep its inputs
// short) each holding one symbol the harness's road reads, in the input
// format of FuzzPageImage.h (kind byte, width - 1, the harness's parameter
// byte, then the rows).
//   FuzzPageBarcodesSeeds <folder>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct CSeed {
    const char* Name;
    ZXing::BarcodeFormat Format;
    const char* Value;
    int Kind;          // 0 black-and-white, 1 grey
    int Module;        // pixels per module
    int Margin;        // white pixels left and right of the symbol
    int Border;        // white rows above and below it
    int BarHeight;     // rows of a linear symbol
    std::uint8_t Mask; // the parameter byte: the symbology groups looked for
};

const CSeed seeds[] = {
        {"qr-black-and-white.bin", ZXing::BarcodeFormat::QRCode, "Calvex", 0, 2, 2, 2, 0, 0x10},
        {"code128-grey.bin", ZXing::BarcodeFormat::Code128, "A1", 1, 1, 10, 2, 20, 0x01},
        {"datamatrix-grey.bin", ZXing::BarcodeFormat::DataMatrix, "C1", 1, 3, 3, 3, 0, 0x20},
};

bool IsLinear(ZXing::BarcodeFormat format) { return format == ZXing::BarcodeFormat::Code128; }

// The seed's pixels, row after row (true: black).
std::vector<std::vector<bool>> Pixels(const CSeed& seed) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(seed.Format).setMargin(0).encode(seed.Value, 1, 1);
    const bool linear = IsLinear(seed.Format);
    const int symbolRows = linear ? seed.BarHeight : matrix.height() * seed.Module;
    const int width = matrix.width() * seed.Module + 2 * seed.Margin;
    const int height = symbolRows + 2 * seed.Border;
    std::vector<std::vector<bool>> pixels(height, std::vector<bool>(width, false));
    for (int y = 0; y < symbolRows; y++) {
        const int matrixRow = linear ? 0 : y / seed.Module;
        for (int x = 0; x < matrix.width() * seed.Module; x++) {
            pixels[seed.Border + y][seed.Margin + x] = matrix.get(x / seed.Module, matrixRow);
        }
    }
    return pixels;
}

std::string InputOf(const CSeed& seed) {
    const std::vector<std::vector<bool>> pixels = Pixels(seed);
    const int width = static_cast<int>(pixels.front().size());
    std::string input;
    input += static_cast<char>(seed.Kind);
    input += static_cast<char>(width - 1);
    input += static_cast<char>(seed.Mask);
    for (const std::vector<bool>& row : pixels) {
        if (seed.Kind == 0) {
            // Eight pixels a byte, the first in the high bit; 1 is black.
            for (int x = 0; x < width; x += 8) {
                unsigned byte = 0;
                for (int bit = 0; bit < 8; bit++) {
                    if (x + bit < width && row[x + bit]) {
                        byte |= 0x80u >> bit;
                    }
                }
                input += static_cast<char>(byte);
            }
        } else {
            for (bool black : row) {
                input += static_cast<char>(black ? 0 : 255);
            }
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const CSeed& seed : seeds) {
        const std::vector<std::vector<bool>> pixels = Pixels(seed);
        if (pixels.front().size() > 128 || pixels.size() > 128) {
            std::fprintf(stderr, "%s: the symbol does not fit a page of the harness\n", seed.Name);
            return 1;
        }
        std::ofstream out(folder / seed.Name, std::ios::binary);
        const std::string input = InputOf(seed);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", seed.Name);
            return 1;
        }
        std::printf("%s: %zu x %zu pixels, %zu bytes\n", seed.Name, pixels.front().size(), pixels.size(), input.size());
    }
    return 0;
}
