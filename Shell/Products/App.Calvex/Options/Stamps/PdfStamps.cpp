#include "Options/Stamps/PdfStamps.h"

// This file uses qpdf's shared pointers only, never its old holder class.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "OxObj/Exception.h"
#include "PdfToolkit/QpdfFile.h"
#include "Win/ReplacementFile.h"

using OxObj::CUnicodeString;

namespace {

const char* const FontResource = "/CvStamp";

// The standard font of a stamp: the serif family for the Times faces, the
// sans-serif family for all others.
std::string BaseFontName(const CStampBlock& block) {
    const bool serif = block.FontName.ToUtf8().find("Times") != std::string::npos;
    const bool bold = (block.Attributes & SA_Bold) != 0;
    const bool italic = (block.Attributes & SA_Italic) != 0;
    if (serif) {
        return bold && italic ? "Times-BoldItalic" : bold ? "Times-Bold" : italic ? "Times-Italic" : "Times-Roman";
    }
    return bold && italic ? "Helvetica-BoldOblique"
           : bold         ? "Helvetica-Bold"
           : italic       ? "Helvetica-Oblique"
                          : "Helvetica";
}

// The lines of the text (CR LF, CR or LF end a line), each in the fonts'
// Latin encoding; a character beyond it is drawn as "?".
std::vector<std::string> EncodedLines(const CUnicodeString& text) {
    std::vector<std::string> lines(1);
    for (int i = 0; i < text.GetLength(); i++) {
        const WCHAR c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.GetLength() && text[i + 1] == u'\n') {
                i++;
            }
            lines.emplace_back();
        } else {
            lines.back() += c >= 32 && c < 256 ? static_cast<char>(c) : '?';
        }
    }
    return lines;
}

// Rough advance widths of the standard fonts in thousandths of the size.
int CharWidth(char c, bool serif) {
    if (c == ' ') {
        return serif ? 250 : 278;
    }
    if (c >= '0' && c <= '9') {
        return serif ? 500 : 556;
    }
    if (c >= 'A' && c <= 'Z') {
        return serif ? 680 : 690;
    }
    if (c == 'i' || c == 'l' || c == 'j' || c == '.' || c == ',' || c == ':' || c == ';' || c == '!') {
        return serif ? 278 : 250;
    }
    return serif ? 480 : 540;
}

int LineHeight(int size) { return size + size / 5 + 1; }

constexpr int BorderPad = StampBorderPad;

std::string Escaped(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// The page's box as shown (the crop box, a quarter turn swapping its sides).
QPDFObjectHandle::Rectangle ShownBox(QPDFPageObjectHelper& page, int& rotate) {
    const QPDFObjectHandle::Rectangle box = page.getCropBox().getArrayAsRectangle();
    QPDFObjectHandle rotateObject = page.getAttribute("/Rotate", false);
    rotate = rotateObject.isInteger() ? static_cast<int>(rotateObject.getIntValue()) : 0;
    rotate = ((rotate % 360) + 360) % 360;
    return box;
}

// The matrix from the page as shown (points, origin bottom left) to its user space.
std::string ShownToUserSpace(const QPDFObjectHandle::Rectangle& box, int rotate) {
    switch (rotate) {
    case 90:
        return "0 1 -1 0 " + Number(box.urx) + " " + Number(box.lly) + " cm\n";
    case 180:
        return "-1 0 0 -1 " + Number(box.urx) + " " + Number(box.ury) + " cm\n";
    case 270:
        return "0 -1 1 0 " + Number(box.llx) + " " + Number(box.ury) + " cm\n";
    default:
        return "1 0 0 1 " + Number(box.llx) + " " + Number(box.lly) + " cm\n";
    }
}

std::string StampContent(const CStampBlock& block, double shownHeight, const std::string& fontName) {
    const CStampRect& rect = block.Rects.IsEmpty() ? CStampRect() : block.Rects[0];
    const double r = (block.Color & 0xFF) / 255.0;
    const double g = ((block.Color >> 8) & 0xFF) / 255.0;
    const double b = ((block.Color >> 16) & 0xFF) / 255.0;
    const std::string colour = Number(r) + " " + Number(g) + " " + Number(b);
    const bool border = (block.Attributes & SA_Border) != 0;
    const int pad = border ? BorderPad : 0;
    const bool serif = fontName.rfind("Times", 0) == 0;
    std::ostringstream out;
    out << "q\n" << colour << " rg\n" << colour << " RG\n";
    if (border) {
        out << "1 w " << Number(rect.Left + 0.5) << " " << Number(shownHeight - rect.Bottom + 0.5) << " "
            << Number(rect.Width() - 1.0) << " " << Number(rect.Height() - 1.0) << " re S\n";
    }
    const int lineHeight = LineHeight(block.Size);
    int baseline = rect.Top + pad + block.Size;
    for (const std::string& line : EncodedLines(block.Text)) {
        const double x = rect.Left + pad;
        const double y = shownHeight - baseline;
        out << "BT " << FontResource << " " << block.Size << " Tf " << Number(x) << " " << Number(y) << " Td ("
            << Escaped(line) << ") Tj ET\n";
        if ((block.Attributes & SA_Underline) != 0 && !line.empty()) {
            int width = 0;
            for (char c : line) {
                width += CharWidth(c, serif);
            }
            const double under = y - block.Size / 8.0;
            out << Number(block.Size / 16.0 + 0.3) << " w " << Number(x) << " " << Number(under) << " m "
                << Number(x + width * block.Size / 1000.0) << " " << Number(under) << " l S\n";
        }
        baseline += lineHeight;
    }
    out << "Q\n";
    return out.str();
}

class CQpdfStampWriter : public IPdfStampWriter {
public:
    bool ReadPageSizes(const CUnicodeString& path, OxObj::CArray<CStampRect>& sizes, CUnicodeString& error) override {
        sizes.Empty();
        try {
            QPDF pdf;
            // A damaged file's repairs are the reader's business, not lines on the standard error.
            pdf.setSuppressWarnings(true);
            PdfToolkit::ProcessPdfFile(pdf, path.ToUtf8());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
                CStampRect size;
                ShownSize(page, size.Right, size.Bottom);
                sizes.Add(size);
            }
            return true;
        } catch (const std::exception& failure) {
            error = CUnicodeString::FromUtf8(failure.what());
            return false;
        }
    }

    bool DrawStamps(const CUnicodeString& path, const OxObj::CArray<CPageStamp>& stamps,
                    CUnicodeString& error) override {
        const std::string name = path.ToUtf8();
        // The stamped file replaces the original only when it is whole.
        Win::CReplacementFile stamped(name);
        try {
            QPDF pdf;
            pdf.setSuppressWarnings(true);
            PdfToolkit::ProcessPdfFile(pdf, name);
            std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
            std::vector<std::string> contents(pages.size());
            std::vector<std::string> fonts(pages.size());
            for (const CPageStamp& stamp : stamps) {
                if (stamp.Page < 1 || stamp.Page > static_cast<int>(pages.size())) {
                    error = u"no such page";
                    return false;
                }
                QPDFPageObjectHelper& page = pages[stamp.Page - 1];
                int rotate = 0;
                const QPDFObjectHandle::Rectangle box = ShownBox(page, rotate);
                const double shownHeight = rotate == 90 || rotate == 270 ? box.urx - box.llx : box.ury - box.lly;
                // One font per page: the first stamp's face.
                std::string& font = fonts[stamp.Page - 1];
                if (font.empty()) {
                    font = BaseFontName(stamp.Block);
                }
                std::string& content = contents[stamp.Page - 1];
                if (content.empty()) {
                    content = "Q\nq\n" + ShownToUserSpace(box, rotate);
                }
                content += StampContent(stamp.Block, shownHeight, font);
            }
            for (size_t i = 0; i < pages.size(); i++) {
                if (contents[i].empty()) {
                    continue;
                }
                QPDFPageObjectHelper& page = pages[i];
                AddFont(pdf, page, fonts[i]);
                // The page's own drawing is kept in a saved state, so that
                // the stamps start from the page's plain coordinates.
                page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
                page.addPageContents(QPDFObjectHandle::newStream(&pdf, contents[i] + "Q\n"), false);
            }
            if (stamped.Ready() && PdfToolkit::WritePdfFile(pdf, stamped, name)) {
                return true;
            }
        } catch (const std::exception& failure) {
            error = CUnicodeString::FromUtf8(stamped.Error() != 0 ? stamped.ErrorText() : std::string(failure.what()));
            return false;
        }
        error = CUnicodeString::FromUtf8(stamped.ErrorText());
        return false;
    }

private:
    static void ShownSize(QPDFPageObjectHelper& page, int& width, int& height) {
        int rotate = 0;
        const QPDFObjectHandle::Rectangle box = ShownBox(page, rotate);
        const bool across = rotate == 90 || rotate == 270;
        width = WholePoints(across ? box.ury - box.lly : box.urx - box.llx);
        height = WholePoints(across ? box.urx - box.llx : box.ury - box.lly);
    }

    // A side of a page in whole points; a side no whole number holds (a box
    // corner billions of points away, or not a number) is a damaged file.
    static int WholePoints(double side) {
        if (!(side > -2147483649.0 && side < 2147483648.0)) {
            throw std::runtime_error("A page of the file has a size out of range.");
        }
        return static_cast<int>(side);
    }

    static void AddFont(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& baseFont) {
        QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont + " /Encoding /WinAnsiEncoding >>"));
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        // A font dictionary shared with other pages is copied before it changes.
        fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
        fonts.replaceKey(FontResource, font);
        resources.replaceKey("/Font", fonts);
    }
};

} // namespace

IPdfStampWriter& GetPdfStampWriter() {
    static CQpdfStampWriter writer;
    return writer;
}

void MeasureStampText(const CStampBlock& block, int& width, int& height) {
    const bool serif = BaseFontName(block).rfind("Times", 0) == 0;
    const std::vector<std::string> lines = EncodedLines(block.Text);
    // Counted in 64 bits and held at the largest int: a text of a hundred
    // thousand fields in a large size is far wider than any page, and its
    // width must not wrap to a negative one that places it off the page.
    int64_t widest = 0;
    for (const std::string& line : lines) {
        int64_t units = 0;
        for (char c : line) {
            units += CharWidth(c, serif);
        }
        widest = std::max(widest, units);
    }
    const int64_t pad = (block.Attributes & SA_Border) != 0 ? BorderPad : 0;
    const auto held = [](int64_t size) {
        return static_cast<int>(std::clamp<int64_t>(size, 0, std::numeric_limits<int>::max()));
    };
    width = held((widest * block.Size + 999) / 1000 + 2 * pad);
    height = held(static_cast<int64_t>(lines.size()) * LineHeight(block.Size) + 2 * pad);
}

// The largest font size a Bates stamp is drawn in: a larger one comes only
// from a settings file edited by hand and would put the stamp off the page.
constexpr int LargestBatesFontSize = 1000;

bool StampBatesPdf(const CUnicodeString& path, IBatesTemplate& batesTemplate, CUnicodeString& error,
                   IPdfStampWriter& writer, CTakenBatesNumbers* taken) {
    const int size = batesTemplate.GetSize();
    if (size < 1 || size > LargestBatesFontSize) {
        error = CUnicodeString::FromUtf8("The Bates stamping profile " + batesTemplate.GetName().ToUtf8() +
                                         " has the font size " + std::to_string(size) + ", out of range (1 to " +
                                         std::to_string(LargestBatesFontSize) + ").");
        return false;
    }
    OxObj::CArray<CStampRect> sizes;
    if (!writer.ReadPageSizes(path, sizes, error)) {
        return false;
    }
    const int pageCount = sizes.Size();
    OxObj::CArray<CPageStamp> stamps;
    // The numbers are taken before anything is drawn: a run that ends at the
    // same time gets the numbers after these. A counter that cannot give
    // them (full, or below 0) fails the file with its reason.
    int64_t first = 0;
    try {
        first = batesTemplate.TakeNumbers(pageCount);
    } catch (OxObj::CCheckException* exception) {
        error = exception->GetErrorText();
        exception->Delete();
        return false;
    }
    for (int page = 1; page <= pageCount; page++) {
        CPageStamp stamp;
        stamp.Page = page;
        stamp.Block.PageWidth = sizes[page - 1].Width();
        stamp.Block.PageHeight = sizes[page - 1].Height();
        stamp.Block.Resolution = 72;
        stamp.Block.Measure = MeasureStampText;
        batesTemplate.ApplyToPage(stamp.Block, page, first);
        stamp.Block.Measure = nullptr;
        stamps.Add(stamp);
    }
    if (!writer.DrawStamps(path, stamps, error)) {
        batesTemplate.ReturnNumbers(first, pageCount);
        return false;
    }
    if (taken != nullptr) {
        *taken = CTakenBatesNumbers{first, pageCount};
    }
    return true;
}

bool StampPlacedPdf(const CUnicodeString& path, const std::vector<CPlacedPageStamps>& pages, CUnicodeString& error,
                    IPdfStampWriter& writer) {
    const bool any =
            std::any_of(pages.begin(), pages.end(), [](const CPlacedPageStamps& page) { return !page.Stamps.empty(); });
    if (!any) {
        return true;
    }
    OxObj::CArray<CStampRect> sizes;
    if (!writer.ReadPageSizes(path, sizes, error)) {
        return false;
    }
    OxObj::CArray<CPageStamp> stamps;
    for (size_t index = 0; index < pages.size() && static_cast<int>(index) < sizes.Size(); index++) {
        const CPlacedPageStamps& page = pages[index];
        const int resolution = page.Resolution > 0 ? page.Resolution : 72;
        // Page-image pixels to points from the page's top left corner.
        const auto points = [resolution](int pixels) { return static_cast<int>(int64_t{pixels} * 72 / resolution); };
        for (const CMarkedArea& placed : page.Stamps) {
            CPageStamp stamp;
            stamp.Page = static_cast<int>(index) + 1;
            stamp.Block.Text = placed.Text;
            stamp.Block.FontName = placed.FontName;
            stamp.Block.Size = placed.Size > 0 ? placed.Size : 12;
            stamp.Block.Color = placed.Color;
            stamp.Block.Attributes = placed.Attributes & (SA_Bold | SA_Italic | SA_Underline | SA_Border);
            stamp.Block.PageWidth = sizes[static_cast<int>(index)].Width();
            stamp.Block.PageHeight = sizes[static_cast<int>(index)].Height();
            stamp.Block.Resolution = 72;
            stamp.Block.Rects.Add(CStampRect{points(placed.Rect.left), points(placed.Rect.top),
                                             points(placed.Rect.right), points(placed.Rect.bottom)});
            stamps.Add(stamp);
        }
    }
    return stamps.IsEmpty() || writer.DrawStamps(path, stamps, error);
}

CMarkedArea PlacedStampOf(const CStampBlock& block, int resolution) {
    CMarkedArea stamp;
    stamp.Kind = MAK_Stamp;
    stamp.Text = block.Text;
    stamp.FontName = block.FontName;
    stamp.Size = block.Size;
    stamp.Color = block.Color;
    stamp.Attributes = block.Attributes & (SA_Bold | SA_Italic | SA_Underline | SA_Border);
    int width = 0;
    int height = 0;
    MeasureStampText(block, width, height);
    const int dpi = resolution > 0 ? resolution : 72;
    // Points to pixels, rounded up so that the text fits.
    const auto pixels = [dpi](int points) { return static_cast<int>((int64_t{points} * dpi + 71) / 72); };
    stamp.Rect = OxObj::CRect(0, 0, pixels(width), pixels(height));
    return stamp;
}

CStampBlock StampBlockOf(const CMarkedArea& stamp, int pageWidth, int pageHeight, int resolution) {
    CStampBlock block;
    block.Text = stamp.Text;
    block.FontName = stamp.FontName;
    block.Size = stamp.Size;
    block.Color = stamp.Color;
    block.Attributes = stamp.Attributes;
    block.Rects.Add(CStampRect{stamp.Rect.left, stamp.Rect.top, stamp.Rect.right, stamp.Rect.bottom});
    block.PageWidth = pageWidth;
    block.PageHeight = pageHeight;
    block.Resolution = resolution;
    return block;
}
