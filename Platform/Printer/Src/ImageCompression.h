// The printer's image settings applied to a printed PDF file: pictures
// drawn at more than a resolution are resampled to a target resolution, and
// colour pictures are written as JPEG at the asked quality.
//
// A picture's resolution is that of its sharpest use: its pixels over the
// size the page's drawing gives it (the current transformation when it is
// drawn, through nested forms). Three kinds of picture have their own
// settings: colour and grey pictures, pictures of an indexed colour space,
// and one-bit pictures (masks included). Pictures that are never drawn by a
// page, that the toolkit cannot decode (JPEG 2000, JBIG2), of 16 bits per
// sample, or keyed by a colour mask are left as they are; text and drawings
// are never touched.
#pragma once

#include <string>

namespace Printer::Detail {

enum TResampleMethod {
    RM_None = 0,      // keep every pixel
    RM_Subsample = 1, // the pixel at the middle of each new pixel's area
    RM_Average = 2,   // the mean of each new pixel's area
};

struct CResampling {
    int Method = RM_None; // a TResampleMethod; other values average
    int To = 0;           // target resolution (pixels per inch)
    int IfAbove = 0;      // only pictures sharper than this are resampled
    bool Applies(double resolution) const { return Method != RM_None && To > 0 && resolution > IfAbove; }
};

enum TColorCompression {
    CC_Lossless = 0, // Flate
    CC_Jpeg = 1,
};

struct CImageSettings {
    // Whether pictures are compressed at all: off keeps every encoding as it
    // is (a resampled picture is then stored without loss).
    bool Compress = false;
    int ColorMethod = CC_Jpeg; // a TColorCompression
    int JpegQuality = 100;     // 1 to 100
    CResampling Color;
    CResampling Indexed;
    CResampling Mono;
    bool ChangesAnything() const {
        return Compress || Color.Method != RM_None || Indexed.Method != RM_None || Mono.Method != RM_None;
    }
};

// Writes source with its pictures changed as the settings ask into target
// (another path). False with the reason in error when the file cannot be
// read or written; a picture that cannot be changed is kept as it is.
bool ApplyImageSettings(const std::string& source, const std::string& target, const CImageSettings& settings,
                        std::string& error);

} // namespace Printer::Detail
