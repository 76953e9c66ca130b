/*
 * Changes the pictures of a PDF file in two passes. The first walks the content of the pages,
 * through nested forms, and notes for each drawn picture the highest resolution it is shown at.
 * The second takes each noted picture, decides from its description and the settings whether to
 * resample or recode it, decodes it, works on one byte per sample, packs the samples again and
 * replaces the stream's data in the open document. The survey runs to its end before the first
 * change, because it reads the old pixel sizes. The document is then written through a replacement
 * file.
 */
#include "ImageCompression.h"

// qpdf's own pointers are the standard library's shared pointers here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_DCT.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "PdfToolkit/QpdfFile.h"
#include "Win/ReplacementFile.h"

namespace Printer::Detail {

namespace {

// Forms drawn inside forms deeper than this are not followed (a file that
// draws a form inside itself would otherwise never end).
constexpr int maxFormDepth = 12;
// Pictures of more samples than this (a byte each while resampled) are left alone.
constexpr size_t maxSamples = size_t{1} << 28;
// PDF's default unit is 1/72 inch, so pixels times 72 over the drawn length in units gives pixels
// per inch.
constexpr double pointsPerInch = 72.0;

// A PDF transformation [a b c d e f].
struct CMatrix {
    // The defaults are the identity, which a page's content starts with.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This transformation followed by outer (PDF's "this × outer").
    CMatrix Then(const CMatrix& outer) const {
        // Order matters: scaling by 2 and then moving by 10, {2,0,0,2,0,0}.Then({1,0,0,1,10,0}),
        // gives e = 10, while moving first and then scaling gives e = 10 * 2 = 20.
        return {a * outer.a + b * outer.c, a * outer.b + b * outer.d,           c * outer.a + d * outer.c,
                c * outer.b + d * outer.d, e * outer.a + f * outer.c + outer.e, e * outer.b + f * outer.d + outer.f};
    }
};

// Serves both the operands of cm and a form's /Matrix. Anything but exactly six numbers gives
// nullopt, and the callers then keep the transformation they had.
std::optional<CMatrix> MatrixOf(std::vector<QPDFObjectHandle> numbers) {
    if (numbers.size() != 6) {
        return std::nullopt;
    }
    double value[6];
    for (size_t i = 0; i < 6; i++) {
        if (!numbers[i].isNumber()) {
            return std::nullopt;
        }
        value[i] = numbers[i].getNumericValue();
    }
    return CMatrix{value[0], value[1], value[2], value[3], value[4], value[5]};
}

// The sharpest resolution each drawn picture is shown at, by object.
using CResolutions = std::map<QPDFObjGen, double>;

// Whether content under these resources can draw a picture or a form: only
// a name of their XObject dictionary does (Drawn below follows nothing else),
// so content without one need not be read.
bool DrawsObjects(QPDFObjectHandle resources) {
    return resources.isDictionary() && resources.getKey("/XObject").isDictionary();
}

// Follows one content stream's transformations and records the pictures it draws.
class CDrawingWalker : public QPDFObjectHandle::ParserCallbacks {
public:
    // The two references are shared with the walkers of nested forms and must outlive them;
    // resources, transformation and depth belong to this one content stream.
    CDrawingWalker(CResolutions& resolutions, std::set<QPDFObjGen>& openForms, QPDFObjectHandle resources,
                   const CMatrix& start, int depth)
        : resolutions(resolutions), openForms(openForms), resources(std::move(resources)), current(start),
          depth(depth) {}

    void handleObject(QPDFObjectHandle object, size_t, size_t) override {
        if (!object.isOperator()) {
            // In PDF content the operands come before their operator, so they are gathered until
            // it arrives.
            operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            saved.push_back(current);
        } else if (op == "Q") {
            // A Q without its q is ignored and leaves the transformation as it is.
            if (!saved.empty()) {
                current = saved.back();
                saved.pop_back();
            }
        } else if (op == "cm") {
            if (const std::optional<CMatrix> matrix = MatrixOf(operands)) {
                // The new matrix acts first and the one already in force second, as PDF defines
                // cm; the other order would scale offsets wrongly.
                current = matrix->Then(current);
            }
        } else if (op == "Do" && operands.size() == 1 && operands[0].isName()) {
            Drawn(operands[0].getName());
        }
        // Cleared after operators that are ignored too; left-over operands would make the next cm
        // fail its test for six numbers.
        operands.clear();
    }
    void handleEOF() override {}

private:
    void Drawn(const std::string& name) {
        if (!resources.isDictionary()) {
            return;
        }
        QPDFObjectHandle objects = resources.getKey("/XObject");
        if (!objects.isDictionary()) {
            return;
        }
        QPDFObjectHandle drawn = objects.getKey(name);
        // The object number is the key a picture is recorded under and later fetched by, so a
        // direct object is of no use here.
        if (!drawn.isStream() || !drawn.isIndirect()) {
            return;
        }
        QPDFObjectHandle dictionary = drawn.getDict();
        QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            RecordPicture(drawn);
        } else if (subtype.isNameAndEquals("/Form")) {
            DrawForm(drawn);
        }
    }

    void RecordPicture(QPDFObjectHandle picture) {
        QPDFObjectHandle dictionary = picture.getDict();
        QPDFObjectHandle width = dictionary.getKey("/Width");
        QPDFObjectHandle height = dictionary.getKey("/Height");
        // A picture fills the unit square, so the drawn side lengths are the lengths of the
        // transformed unit vectors. Both [200 0 0 100 0 0] and its quarter turn [0 200 -100 0 0 0]
        // give 200 by 100 points.
        const double shownWidth = std::hypot(current.a, current.b);
        const double shownHeight = std::hypot(current.c, current.d);
        if (!width.isInteger() || !height.isInteger() || shownWidth <= 0 || shownHeight <= 0) {
            return;
        }
        // A stretched picture counts with its coarser axis: 1000 by 500 pixels on 144 by 144
        // points are 500 and 250 per inch, so 250 is recorded.
        const double resolution = std::min(static_cast<double>(width.getIntValue()) * pointsPerInch / shownWidth,
                                           static_cast<double>(height.getIntValue()) * pointsPerInch / shownHeight);
        // A new entry starts at 0, so the first use sets it and later uses can only raise it.
        double& sharpest = resolutions[picture.getObjGen()];
        sharpest = std::max(sharpest, resolution);
    }

    void DrawForm(QPDFObjectHandle form) {
        QPDFObjectHandle dictionary = form.getDict();
        QPDFObjectHandle formResources = dictionary.getKey("/Resources");
        // A form without resources of its own looks names up in those of the content that draws
        // it.
        QPDFObjectHandle innerResources = formResources.isDictionary() ? formResources : resources;
        // The insertion stands last, so that it happens only when the form is really entered. It
        // fails for a form that is already being drawn, which ends a cycle at its first repetition
        // instead of at the depth limit.
        if (depth >= maxFormDepth || !DrawsObjects(innerResources) || !openForms.insert(form.getObjGen()).second) {
            return;
        }
        CMatrix start = current;
        QPDFObjectHandle matrix = dictionary.getKey("/Matrix");
        if (matrix.isArray()) {
            if (const std::optional<CMatrix> own = MatrixOf(matrix.getArrayAsVector())) {
                // The form's own matrix maps its space to that of the drawing content, hence it
                // comes before the current transformation.
                start = own->Then(current);
            }
        }
        // The inner walker has its own stack of saved transformations, so an unmatched Q in the
        // form cannot undo a state of the outer content.
        CDrawingWalker inner(resolutions, openForms, innerResources, start, depth + 1);
        form.parseAsContents(&inner);
        // Taken out again so that the same form can be followed when it is drawn a second time,
        // perhaps at another size.
        openForms.erase(form.getObjGen());
    }

    CResolutions& resolutions;
    // The forms being drawn at this moment, from the page down to this content; not a list of
    // forms already seen.
    std::set<QPDFObjGen>& openForms;
    QPDFObjectHandle resources;
    CMatrix current;
    std::vector<CMatrix> saved;
    std::vector<QPDFObjectHandle> operands;
    int depth;
};

CResolutions SurveyPictures(QPDF& pdf) {
    CResolutions resolutions;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // Resources may be inherited from the page tree, which getAttribute() takes into account;
        // false asks for no private copy, as they are only read.
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!DrawsObjects(resources)) {
            continue; // a page of text and drawings alone: its content is not read
        }
        // New for each page, so forms left in the set by a walk that threw do not hide them on the
        // next page.
        std::set<QPDFObjGen> openForms;
        CDrawingWalker walker(resolutions, openForms, resources, CMatrix{}, 0);
        try {
            page.parseContents(&walker);
        } catch (const std::exception&) {
            // A drawing that cannot be read to its end keeps the pictures
            // it had not reached: they are left as they are.
        }
    }
    return resolutions;
}

// The kind chooses the resampling settings, and only PK_Color can become JPEG. PK_Mono also covers
// one-bit pictures of several components, while one-bit indexed pictures are PK_Indexed.
enum TPictureKind { PK_Color, PK_Indexed, PK_Mono };

// The layout of a picture's samples, used for the stored picture and, with another width and
// height, for the one to be written.
struct CPicture {
    TPictureKind Kind = PK_Color;
    int Width = 0;
    int Height = 0;
    int Bits = 8;
    int Components = 1;
    // Colour or grey samples JPEG can hold as they are.
    bool JpegFits = false;
    // Each row is padded to a whole byte: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes, not 1.25.
    size_t RowBytes() const { return (static_cast<size_t>(Width) * Components * Bits + 7) / 8; }
    size_t DataBytes() const { return RowBytes() * static_cast<size_t>(Height); }
};

// The colour space's number of components and whether its samples are
// plain grey or RGB values; nullopt for one whose samples this pass does not know.
struct CColorSpace {
    int Components = 0;
    bool Indexed = false;
    bool GreyOrRgb = false;
};
std::optional<CColorSpace> DescribeColorSpace(QPDFObjectHandle space) {
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray") {
            return CColorSpace{1, false, true};
        }
        if (name == "/DeviceRGB") {
            return CColorSpace{3, false, true};
        }
        if (name == "/DeviceCMYK") {
            return CColorSpace{4, false, false};
        }
        return std::nullopt;
    }
    // At least two items are required because item 1 is read below; an array that holds only a
    // family name is not recognised.
    if (!space.isArray() || space.getArrayNItems() < 2 || !space.getArrayItem(0).isName()) {
        return std::nullopt;
    }
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/Indexed") {
        // One component whatever the table holds, since a sample is a position in the table and
        // not a colour.
        return CColorSpace{1, true, false};
    }
    if (family == "/CalGray") {
        return CColorSpace{1, false, true};
    }
    if (family == "/CalRGB") {
        return CColorSpace{3, false, true};
    }
    if (family == "/Lab") {
        // Three components, yet not marked as grey or RGB, because EncodeJpeg() would declare them
        // to be RGB.
        return CColorSpace{3, false, false};
    }
    if (family == "/Separation") {
        return CColorSpace{1, false, false};
    }
    if (family == "/DeviceN" && space.getArrayItem(1).isArray()) {
        // DeviceN lists the names of its colorants in item 1, one component for each.
        return CColorSpace{space.getArrayItem(1).getArrayNItems(), false, false};
    }
    if (family == "/ICCBased" && space.getArrayItem(1).isStream()) {
        QPDFObjectHandle count = space.getArrayItem(1).getDict().getKey("/N");
        if (!count.isInteger()) {
            return std::nullopt;
        }
        const int components = count.getIntValueAsInt();
        // A profile with four components can still be resampled but not written as JPEG here. A
        // count below 1 is turned away by DescribePicture().
        return CColorSpace{components, false, components == 1 || components == 3};
    }
    return std::nullopt;
}

// Decides which pictures can be worked on at all: nullopt makes the callers leave the picture, or
// the soft mask, as it is.
std::optional<CPicture> DescribePicture(QPDFObjectHandle dictionary) {
    QPDFObjectHandle width = dictionary.getKey("/Width");
    QPDFObjectHandle height = dictionary.getKey("/Height");
    // The limits are tested on the wide integers, before the sizes are narrowed to int below.
    if (!width.isInteger() || !height.isInteger() || width.getIntValue() < 1 || height.getIntValue() < 1 ||
        width.getIntValue() > 1000000 || height.getIntValue() > 1000000) {
        return std::nullopt;
    }
    // Averaging or JPEG would spoil the exact colours a colour-key mask picks out.
    if (dictionary.getKey("/Mask").isArray()) {
        return std::nullopt;
    }
    CPicture picture;
    picture.Width = width.getIntValueAsInt();
    picture.Height = height.getIntValueAsInt();
    // A stencil mask has one bit per pixel and no colour space, so neither entry is asked for.
    if (dictionary.getKey("/ImageMask").isBool() && dictionary.getKey("/ImageMask").getBoolValue()) {
        picture.Kind = PK_Mono;
        picture.Bits = 1;
        picture.Components = 1;
    } else {
        QPDFObjectHandle bits = dictionary.getKey("/BitsPerComponent");
        const std::optional<CColorSpace> space = DescribeColorSpace(dictionary.getKey("/ColorSpace"));
        if (!bits.isInteger() || !space) {
            return std::nullopt;
        }
        picture.Bits = bits.getIntValueAsInt();
        if (picture.Bits != 1 && picture.Bits != 2 && picture.Bits != 4 && picture.Bits != 8) {
            return std::nullopt;
        }
        picture.Components = space->Components;
        // Indexed is tested before the bit count, so that a one-bit picture with a colour table
        // follows the indexed settings and its positions are never averaged.
        picture.Kind = space->Indexed ? PK_Indexed : picture.Bits == 1 ? PK_Mono : PK_Color;
        picture.JpegFits = picture.Kind == PK_Color && picture.Bits == 8 && space->GreyOrRgb;
    }
    // The component count is tested first, before it enters the unsigned product. The limit is
    // 268,435,456 samples: 10000 by 8000 RGB pixels (240 million) pass, 10000 by 9000 (270
    // million) do not.
    if (picture.Components < 1 ||
        static_cast<size_t>(picture.Width) * picture.Height * picture.Components > maxSamples) {
        return std::nullopt;
    }
    return picture;
}

// Filters are listed in the order of decoding, so the last one is the picture's own coding:
// [/FlateDecode /DCTDecode] is a JPEG wrapped in Flate and counts as JPEG.
bool EndsInFilter(QPDFObjectHandle filter, const std::string& name) {
    if (filter.isArray() && filter.getArrayNItems() > 0) {
        filter = filter.getArrayItem(filter.getArrayNItems() - 1);
    }
    return filter.isNameAndEquals(name);
}

// The picture's decoded samples; nullopt when the toolkit cannot decode
// them or they are fewer than the dictionary says.
std::optional<std::string> DecodedSamples(QPDFObjectHandle stream, const CPicture& picture) {
    std::string data;
    Pl_String sink("picture samples", nullptr, data);
    bool filtered = false;
    // The level qpdf_dl_all also undoes lossy codings such as JPEG. Without the test of filtered,
    // data passed on undecoded could be taken for samples.
    if (!stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_all, true, false) || !filtered ||
        data.size() < picture.DataBytes()) {
        return std::nullopt;
    }
    // Surplus bytes after the last row are dropped, so that the length matches the layout exactly.
    data.resize(picture.DataBytes());
    return data;
}

// One byte per sample, rows unpadded.
std::vector<std::uint8_t> Unpack(const std::string& data, const CPicture& picture) {
    const size_t perRow = static_cast<size_t>(picture.Width) * picture.Components;
    std::vector<std::uint8_t> samples(perRow * picture.Height);
    const unsigned mask = (1u << picture.Bits) - 1;
    for (size_t y = 0; y < static_cast<size_t>(picture.Height); y++) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(data.data()) + y * picture.RowBytes();
        for (size_t i = 0; i < perRow; i++) {
            const size_t bit = i * picture.Bits;
            // The first sample sits in the highest bits. With 2 bits per sample and the byte
            // 10110100, sample 1 starts at bit 2, the shift is 8 - 2 - 2 = 4, and the mask 3
            // leaves 11, or 3. A sample never crosses a byte, as the sizes are 1, 2, 4 and 8.
            const unsigned shift = 8 - picture.Bits - bit % 8;
            samples[y * perRow + i] = static_cast<std::uint8_t>((row[bit / 8] >> shift) & mask);
        }
    }
    return samples;
}

// The reverse of Unpack(). Samples must fit into picture.Bits, which holds for picked samples and
// for means of such samples; a larger value would spill into its neighbour.
std::string Pack(const std::vector<std::uint8_t>& samples, const CPicture& picture) {
    const size_t perRow = static_cast<size_t>(picture.Width) * picture.Components;
    // Starts as zeros because the loop only sets bits; the padding at the end of a row stays 0.
    std::string data(picture.DataBytes(), '\0');
    for (size_t y = 0; y < static_cast<size_t>(picture.Height); y++) {
        auto* row = reinterpret_cast<std::uint8_t*>(data.data()) + y * picture.RowBytes();
        for (size_t i = 0; i < perRow; i++) {
            const size_t bit = i * picture.Bits;
            const unsigned shift = 8 - picture.Bits - bit % 8;
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (samples[y * perRow + i] << shift));
        }
    }
    return data;
}

// The samples at the new size: each new pixel covers a block of old pixels
// and takes their mean (rounded, so one-bit pictures get the majority) or
// the middle one.
std::vector<std::uint8_t> Resample(const std::vector<std::uint8_t>& samples, const CPicture& from, int width,
                                   int height, bool average) {
    const size_t components = static_cast<size_t>(from.Components);
    std::vector<std::uint8_t> result(static_cast<size_t>(width) * height * components);
    std::vector<std::uint32_t> sums(components);
    for (int y = 0; y < height; y++) {
        // Neighbouring blocks share their border, so no row is lost or counted twice: 5 rows made
        // into 2 give the blocks 0 to 1 and 2 to 4. The product needs the wide type, as both
        // factors can reach a million.
        const int top = static_cast<int>(static_cast<long long>(y) * from.Height / height);
        // At least one row per block; an empty block would make count zero and the division below
        // fail.
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * from.Height / height));
        for (int x = 0; x < width; x++) {
            const int left = static_cast<int>(static_cast<long long>(x) * from.Width / width);
            const int right = std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * from.Width / width));
            std::uint8_t* out = &result[(static_cast<size_t>(y) * width + x) * components];
            if (!average) {
                // The block of rows 2 to 4 has top 2 and bottom 5, which picks row 3; a block with
                // an even number of rows takes the lower of its two middle ones.
                const size_t middle = static_cast<size_t>((top + bottom) / 2) * from.Width + (left + right) / 2;
                std::copy_n(&samples[middle * components], components, out);
                continue;
            }
            std::fill(sums.begin(), sums.end(), 0);
            for (int sy = top; sy < bottom; sy++) {
                const std::uint8_t* in = &samples[(static_cast<size_t>(sy) * from.Width + left) * components];
                for (int sx = left; sx < right; sx++) {
                    for (size_t k = 0; k < components; k++) {
                        sums[k] += *in++;
                    }
                }
            }
            const std::uint32_t count = static_cast<std::uint32_t>((bottom - top) * (right - left));
            for (size_t k = 0; k < components; k++) {
                // Adding half the count rounds to the nearest value. For four one-bit samples, a
                // sum of 2 gives (2 + 2) / 4 = 1 and a sum of 1 gives 3 / 4 = 0, so a tie becomes
                // 1.
                out[k] = static_cast<std::uint8_t>((sums[k] + count / 2) / count);
            }
        }
    }
    return result;
}

// Pl_DCT calls apply() while it sets up the compressor, which is the place where libjpeg's quality
// can be chosen.
class CJpegQuality : public Pl_DCT::CompressConfig {
public:
    explicit CJpegQuality(int quality) : quality(quality) {}
    // TRUE keeps the quantisation values within the range of baseline JPEG, even at low quality.
    void apply(jpeg_compress_struct* settings) override { jpeg_set_quality(settings, quality, TRUE); }

private:
    int quality;
};

// Takes 8-bit samples of one or three components without row padding, which JpegFits guarantees
// for the pictures that come here.
std::string EncodeJpeg(const std::string& data, const CPicture& picture, int quality) {
    std::string encoded;
    Pl_String sink("jpeg", nullptr, encoded);
    // Declared before the pipeline that points to it, so that it is destroyed after it. A quality
    // outside 1 to 100 is moved to the nearer limit.
    CJpegQuality settings(std::clamp(quality, 1, 100));
    Pl_DCT jpeg("jpeg", &sink, static_cast<JDIMENSION>(picture.Width), static_cast<JDIMENSION>(picture.Height),
                picture.Components, picture.Components == 1 ? JCS_GRAYSCALE : JCS_RGB, &settings);
    jpeg.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    jpeg.finish();
    return encoded;
}

std::string EncodeFlate(const std::string& data) {
    std::string encoded;
    Pl_String sink("flate", nullptr, encoded);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // The last compressed bytes reach the sink only here; encoded is incomplete before.
    flate.finish();
    return encoded;
}

// Bits per component and colour space stay as they are in the dictionary, so the encoded samples
// must still have the picture's old layout apart from their size.
void ReplacePicture(QPDFObjectHandle stream, const std::string& encoded, const char* filter, const CPicture& size) {
    stream.replaceStreamData(encoded, QPDFObjectHandle::newName(filter), QPDFObjectHandle::newNull());
    QPDFObjectHandle dictionary = stream.getDict();
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(size.Width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(size.Height));
    // Parameters of the old filter, such as a predictor, would garble the new data.
    dictionary.removeKey("/DecodeParms");
}

// A soft mask of the picture's old size follows it to the new one.
void ResampleSoftMask(QPDFObjectHandle dictionary, const CPicture& from, const CPicture& to) {
    QPDFObjectHandle mask = dictionary.getKey("/SMask");
    if (!mask.isStream()) {
        return;
    }
    const std::optional<CPicture> described = DescribePicture(mask.getDict());
    if (!described || described->Width != from.Width || described->Height != from.Height ||
        described->Components != 1 || described->Bits != 8) {
        return; // a mask of its own size keeps it: it need not match its picture
    }
    const std::optional<std::string> samples = DecodedSamples(mask, *described);
    if (!samples) {
        return;
    }
    CPicture resized = *described;
    resized.Width = to.Width;
    resized.Height = to.Height;
    // Always averaged, whatever the picture's own method: the values are degrees of opacity, even
    // when the picture itself is indexed.
    const std::vector<std::uint8_t> values =
            Resample(Unpack(*samples, *described), *described, to.Width, to.Height, true);
    ReplacePicture(mask, EncodeFlate(Pack(values, resized)), "/FlateDecode", resized);
}

// The result refers into settings and is valid only as long as they are.
const CResampling& ResamplingFor(TPictureKind kind, const CImageSettings& settings) {
    switch (kind) {
    case PK_Indexed:
        return settings.Indexed;
    case PK_Mono:
        return settings.Mono;
    default:
        return settings.Color;
    }
}

void ApplyToPicture(QPDFObjectHandle stream, double resolution, const CImageSettings& settings) {
    QPDFObjectHandle dictionary = stream.getDict();
    const std::optional<CPicture> picture = DescribePicture(dictionary);
    if (!picture) {
        return;
    }
    const CResampling& resampling = ResamplingFor(picture->Kind, settings);
    CPicture target = *picture;
    if (resampling.Applies(resolution)) {
        // With To = 150 and a resolution of 600 the scale is 0.25: 1000 by 3 pixels become 250 by
        // 1. The lower limit of 1 keeps a thin picture from vanishing.
        const double scale = resampling.To / resolution;
        target.Width = std::max(1, static_cast<int>(std::lround(picture->Width * scale)));
        target.Height = std::max(1, static_cast<int>(std::lround(picture->Height * scale)));
    }
    const bool resized = target.Width < picture->Width || target.Height < picture->Height;
    const bool asJpeg = settings.Compress && settings.ColorMethod == CC_Jpeg && picture->JpegFits;
    const bool isJpeg = EndsInFilter(dictionary.getKey("/Filter"), "/DCTDecode");
    // A JPEG of the same size is kept: coding it again only loses more.
    if (!resized && (!asJpeg || isJpeg)) {
        return;
    }
    const std::optional<std::string> samples = DecodedSamples(stream, *picture);
    if (!samples) {
        return;
    }
    // Indexed pictures always take the middle pixel, because the mean of two table positions names
    // an unrelated colour. The others are averaged unless the method is RM_Subsample.
    const std::string data = resized ? Pack(Resample(Unpack(*samples, *picture), *picture, target.Width, target.Height,
                                                     picture->Kind != PK_Indexed && resampling.Method != RM_Subsample),
                                            target)
                                     : *samples;
    if (asJpeg) {
        const std::string jpeg = EncodeJpeg(data, target, settings.JpegQuality);
        // Unresized pictures only take the JPEG when it is smaller than what they have.
        if (!resized && jpeg.size() >= stream.getRawStreamData()->getSize()) {
            return;
        }
        ReplacePicture(stream, jpeg, "/DCTDecode", target);
    } else {
        // Only resized pictures get here, since the early return above has dealt with the
        // unresized ones that do not become JPEG. A resampled JPEG is thus stored without loss
        // when compression is off.
        ReplacePicture(stream, EncodeFlate(data), "/FlateDecode", target);
    }
    if (resized) {
        ResampleSoftMask(dictionary, *picture, target);
    }
}

} // namespace

bool ApplyImageSettings(const std::string& source, const std::string& target, const CImageSettings& settings,
                        std::string& error) {
    QPDF pdf;
    try {
        pdf.setSuppressWarnings(true);
        PdfToolkit::ProcessPdfFile(pdf, source);
    } catch (const std::exception&) {
        error = "The printed pages cannot be read back (a protected PDF file cannot be printed).";
        return false;
    }
    Win::CReplacementFile file(target);
    try {
        // The map returned by the survey is a temporary that lives until the loop ends.
        for (const auto& [object, resolution] : SurveyPictures(pdf)) {
            // The inner try confines a failure to one picture; the outer one would give up the
            // whole file.
            try {
                ApplyToPicture(pdf.getObject(object), resolution, settings);
            } catch (const std::exception&) {
                // A picture whose data the toolkit cannot take apart is kept as it is.
            }
        }
        // Streams already compressed (the printed pages, the pictures
        // encoded above) are written as they are, not decoded and
        // compressed again; streams without a filter are still compressed.
        if (file.Ready() && PdfToolkit::WritePdfFile(pdf, file, target,
                                                     [](QPDFWriter& writer) { writer.setDecodeLevel(qpdf_dl_none); })) {
            return true;
        }
    } catch (const std::exception& failure) {
        // Pages qpdf cannot write out: the file is not put in place either.
        error = "The compressed pages cannot be written to " + target + " (" + failure.what() + ").";
        return false;
    }
    // Reached without an exception, when the file was not ready or the writing returned false. An
    // error of the file itself has its own text.
    error = file.Error() != 0 ? "The compressed pages: " + file.ErrorText() + "."
                              : "The compressed pages cannot be written to " + target + ".";
    return false;
}

} // namespace Printer::Detail
