// A printed PDF file with the printer's image settings applied: its pictures
// found through the drawing of its pages, resampled and compressed as the
// settings ask. The input's first four bytes are the settings (see
// SettingsOf), the rest is the PDF file, as the printer's PDF road may
// receive it from any program.
//
// Faults: a crash or sanitizer report; a file that the settings were
// applied to and that cannot be read again by the same step; a failure
// without its reason.
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "ImageCompression.h"

namespace {

const std::size_t settingsBytes = 4;

// Byte 0: bit 0 compress, bit 1 colour pictures as JPEG, bits 2-3, 4-5, 6-7
// the resampling methods of colour, indexed and one-bit pictures; byte 1 the
// JPEG quality; byte 2 the target and byte 3 the threshold resolution, in
// steps of four pixels per inch.
Printer::Detail::CImageSettings SettingsOf(const std::uint8_t* data) {
    Printer::Detail::CImageSettings settings;
    settings.Compress = (data[0] & 0x1) != 0;
    settings.ColorMethod = (data[0] & 0x2) != 0 ? Printer::Detail::CC_Jpeg : Printer::Detail::CC_Lossless;
    settings.JpegQuality = data[1] % 100 + 1;
    Printer::Detail::CResampling* kinds[] = {&settings.Color, &settings.Indexed, &settings.Mono};
    for (int i = 0; i < 3; i++) {
        kinds[i]->Method = (data[0] >> (2 + 2 * i)) & 0x3;
        kinds[i]->To = data[2] * 4;
        kinds[i]->IfAbove = data[3] * 4;
    }
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < settingsBytes) {
        return 0;
    }
    const Printer::Detail::CImageSettings settings = SettingsOf(data);
    const std::string source = WriteFuzzInput("printed.pdf", data + settingsBytes, size - settingsBytes);
    const std::string target = FuzzFolder() + "/compressed.pdf";
    std::string error;
    if (!Printer::Detail::ApplyImageSettings(source, target, settings, error)) {
        FUZZ_CHECK(!error.empty(), "a failure without its reason");
        return 0;
    }
    // What was written is read again by the same step: a picture it wrote
    // must be one it reads.
    const std::string again = FuzzFolder() + "/again.pdf";
    FUZZ_CHECK(Printer::Detail::ApplyImageSettings(target, again, settings, error),
               "a file the settings were applied to cannot be read again");
    return 0;
}
