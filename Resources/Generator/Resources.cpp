// Reading the resource file of a module and making its binary resources:
// pictures drawn from small vector descriptions or character pictures and
// written as PNG, icon and cursor groups over them, command-set
// descriptions, a toolbar and the template files.
#include "Resources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "Templates.h"

namespace ResGen {

namespace {

// ---- little-endian output ----

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    // Only the low 16 bits are written, the low byte first: 4096 (0x1000) gives the bytes 00 10.
    // Callers cast wider or signed values to unsigned before they pass them.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The counterpart with the highest byte first, as PNG wants its lengths, sizes and checksums and
// zlib its closing checksum. The other binary structures made here use Put16 and Put32.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Writes each byte of the text as one 16-bit unit and closes with a zero unit. The cast to
// unsigned char keeps bytes above 127 from being extended with their sign: 0xE9 becomes 0x00E9 and
// not 0xFFE9.
void PutText16(std::vector<std::uint8_t>& out, const std::string& text) {
    for (char c : text) {
        Put16(out, static_cast<unsigned char>(c));
    }
    Put16(out, 0);
}

// ---- PNG ----

std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
    // The table of the 256 byte remainders is built once, on the first call, and kept for the
    // later ones. It belongs to the reflected CRC-32 that PNG prescribes, which is why the bits
    // are shifted to the right.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; n++) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    // The value is inverted on entry and again on return. A start value of 0 thus becomes all
    // ones, and the result of one call can be passed as crc to go on with further data.
    crc = ~crc;
    for (size_t i = 0; i < size; i++) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

// Appends one PNG chunk. The length counts the body alone, while the checksum covers the four type
// letters and the body; typed joins the two so that one Crc32 call suffices. The type must have at
// least four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    PutBig32(out, static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBig32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks: small pictures need
// no compressor.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // The loop runs at least once, so that empty data still gives one final block of length 0,
    // without which the stream would have no end. A stored block holds at most 65535 bytes: 70000
    // bytes become a block of 65535 with the mark 0 and one of 4465 with the mark 1.
    do {
        size_t length = std::min<size_t>(data.size() - at, 65535);
        out.push_back(at + length == data.size() ? 1 : 0);
        Put16(out, static_cast<unsigned>(length));
        // A stored block repeats its length with all bits inverted, and decoders compare the two:
        // for length 5 the second number is 0xFFFA.
        Put16(out, static_cast<unsigned>(~length & 0xFFFF));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
        at += length;
    } while (at < data.size());
    // The Adler-32 checksum is taken over the uncompressed data. The sum a starts at 1 and b at 0,
    // so the single byte 1 gives a = 2 and b = 2, written as 00 02 00 02.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

using TColour = std::array<std::uint8_t, 4>;

// The fixed palettes colours are reduced to: black and white; the sixteen
// colours of the old 4-bit displays; a 6 x 6 x 6 cube with greys.
std::vector<TColour> FixedPalette(int depth) {
    // Black and white only. Depths other than 1 and 4 end in the 8-bit palette at the bottom, so
    // callers ask only for palette depths.
    if (depth == 1) {
        return {{0, 0, 0, 255}, {255, 255, 255, 255}};
    }
    if (depth == 4) {
        std::vector<TColour> p;
        for (int i = 0; i < 16; i++) {
            // Bits 0, 1 and 2 of the number switch red, green and blue on, and bit 3 chooses 255
            // instead of 128: number 1 is the dark red 128,0,0 and number 9 the bright red
            // 255,0,0. Numbers 7 and 8 are set by hand, as the rule would make 7 the middle grey
            // and 8 a second black.
            std::uint8_t on = (i & 8) ? 255 : 128;
            if (i == 7) {
                p.push_back({192, 192, 192, 255});
            } else if (i == 8) {
                p.push_back({128, 128, 128, 255});
            } else {
                p.push_back({static_cast<std::uint8_t>((i & 1) ? on : 0), static_cast<std::uint8_t>((i & 2) ? on : 0),
                             static_cast<std::uint8_t>((i & 4) ? on : 0), 255});
            }
        }
        return p;
    }
    // The cube gives 216 colours in steps of 51 and the greys add 38, together 254 entries, so the
    // palette stays within the 256 that 8 bits can number. Entries that occur in both parts do no
    // harm, because EncodePng numbers the distinct colours again.
    std::vector<TColour> p;
    for (int r = 0; r < 6; r++) {
        for (int g = 0; g < 6; g++) {
            for (int b = 0; b < 6; b++) {
                p.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                             static_cast<std::uint8_t>(b * 51), 255});
            }
        }
    }
    for (int i = 0; i < 38; i++) {
        auto v = static_cast<std::uint8_t>(i * 255 / 37);
        p.push_back({v, v, v, 255});
    }
    return p;
}

// Picks the palette entry with the smallest sum of squared differences in red, green and blue;
// alpha takes no part and comes from the entry. On a tie the earlier entry wins, so the order of
// the palette matters. The palette must not be empty, and best is -1 until the first entry has
// been measured.
TColour Nearest(const TColour& c, const std::vector<TColour>& palette) {
    long best = -1;
    TColour chosen = palette[0];
    for (const TColour& p : palette) {
        long d = 0;
        for (int k = 0; k < 3; k++) {
            d += (static_cast<long>(c[k]) - p[k]) * (static_cast<long>(c[k]) - p[k]);
        }
        if (best < 0 || d < best) {
            best = d;
            chosen = p;
        }
    }
    return chosen;
}

} // namespace

// Encodes width x height pixels of four bytes each as a PNG. Depths up to 8 become palette
// pictures, 24 plain colour, 32 colour with alpha. At 32 the alpha is written whatever keepAlpha
// says; at 1, 4 and 8 it survives only with keepAlpha, and at 24 it is dropped. rgba must hold all
// width * height * 4 bytes.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height, int depth,
                                    bool keepAlpha) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<TColour> pixels(count);
    for (size_t i = 0; i < count; i++) {
        TColour c = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]};
        if (depth != 32 && (!keepAlpha || depth == 24)) {
            c[3] = 255; // these depths carry no transparency
        }
        // Fully transparent pixels can differ in their unseen colour. Making them all zero lets
        // them share one palette entry instead of using up several.
        if (c[3] == 0) {
            c = {0, 0, 0, 0};
        }
        pixels[i] = c;
    }
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    const bool palette = depth <= 8;
    header.push_back(static_cast<std::uint8_t>(palette ? depth : 8));
    // The PNG colour types: 3 for a palette, 2 for red, green and blue, 6 for the same with alpha.
    // For a palette the byte before is the depth itself, otherwise it is the 8 bits of one
    // channel.
    header.push_back(palette ? 3 : depth == 24 ? 2 : 6);
    header.insert(header.end(), {0, 0, 0});

    std::vector<TColour> colours;
    std::map<TColour, int> index;
    if (palette) {
        // The map serves first as a set of the colours in use; the zeros are placeholders until
        // the numbering below.
        for (const TColour& c : pixels) {
            if (!index.count(c)) {
                index[c] = 0;
            }
        }
        // A picture with few enough colours keeps them exactly: at depth 4 up to 16 different
        // colours pass untouched. Only beyond that is each visible pixel moved to the nearest
        // fixed colour. Those entries are opaque, so partly transparent pixels become solid here,
        // while fully transparent ones are left alone.
        if (index.size() > (1u << depth)) {
            std::vector<TColour> fixed = FixedPalette(depth);
            if (keepAlpha) {
                fixed.pop_back(); // room for the transparent entry
            }
            for (TColour& c : pixels) {
                if (c[3] != 0) {
                    c = Nearest(c, fixed);
                }
            }
            // The reduction has changed the pixels, so the set is collected anew. Without this the
            // old colours would be numbered too and could exceed what the depth can express.
            index.clear();
            for (const TColour& c : pixels) {
                index[c] = 0;
            }
        }
        // Numbers the colours in the map's sorted order, so a colour's number equals its place in
        // colours. The same picture therefore always gives the same bytes, whatever the order of
        // its pixels.
        for (auto& [colour, number] : index) {
            number = static_cast<int>(colours.size());
            colours.push_back(colour);
        }
    }
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; y++) {
        raw.push_back(0); // no filter
        if (palette) {
            // Rows start on a byte boundary, hence the rounding up: 9 pixels of 1 bit need 2
            // bytes. The row begins as zeros because the pixels are merged into it by OR.
            std::vector<std::uint8_t> row((static_cast<size_t>(width) * depth + 7) / 8, 0);
            for (int x = 0; x < width; x++) {
                int value = index[pixels[static_cast<size_t>(y) * width + x]];
                size_t bit = static_cast<size_t>(x) * depth;
                // The leftmost pixel goes into the highest bits. At depth 4, pixel 3 starts at bit
                // 12, which is byte 1 with a shift of 8 - 4 - 4 = 0, so it fills the low half;
                // pixel 2 fills the high half with a shift of 4.
                row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - depth - bit % 8));
            }
            raw.insert(raw.end(), row.begin(), row.end());
        } else {
            for (int x = 0; x < width; x++) {
                const TColour& c = pixels[static_cast<size_t>(y) * width + x];
                raw.insert(raw.end(), c.begin(), c.begin() + (depth == 24 ? 3 : 4));
            }
        }
    }
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    if (palette) {
        // Both lists follow the order of colours, as an alpha value belongs to the palette entry
        // with the same number. PNG wants the palette before the alpha list and both before the
        // picture data. The alpha list is left out when all entries are opaque.
        std::vector<std::uint8_t> plte, trns;
        bool transparent = false;
        for (const TColour& c : colours) {
            plte.insert(plte.end(), c.begin(), c.begin() + 3);
            trns.push_back(c[3]);
            transparent = transparent || c[3] != 255;
        }
        PutChunk(out, "PLTE", plte);
        if (transparent) {
            PutChunk(out, "tRNS", trns);
        }
    }
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

namespace {

// ---- pictures ----

struct TCanvas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Replaces the pixel, alpha included, without blending: drawing with "none" cuts a hole into
    // what was there before. Points outside are ignored, so the drawing commands need not clip
    // their shapes to the canvas.
    void Set(int x, int y, const TColour& c) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        std::copy(c.begin(), c.end(), rgba.begin() + 4 * (static_cast<long>(y) * width + x));
    }
};

// A drawing: lines of commands on a canvas of its own size, scaled to the
// picture it is drawn into.
struct TDrawing {
    int width = 0, height = 0;
    std::vector<std::vector<TToken>> commands;
    // Runs parallel to commands: lines[i] is the line of the resource file that commands[i] came
    // from, needed because errors show up only when the drawing is drawn.
    std::vector<int> lines;
};

// The state that one ReadResources call keeps between lines. Drawings and pictures are found by
// name, so a block can refer only to what was completed before it is used. The list of resources
// belongs to the caller.
struct TReader {
    std::string path;
    std::string folder;
    std::map<std::string, TDrawing> drawings;
    // These canvases keep their full colours; the reduction to a depth happens only in the encoded
    // copy. A derived bitmap therefore starts from the unreduced pixels of its source.
    std::map<std::string, TCanvas> pictures; // drawn bitmaps by name, for derived ones
    std::vector<TResource>* resources = nullptr;
    // Icon and cursor images are numbered separately from 1 across the whole file, and the group
    // resources refer to them by these numbers.
    int nextIconImage = 1;
    int nextCursorImage = 1;
};

// Reads a whole decimal word; ok is false for an empty word or when anything follows the digits.
// The empty word is tested separately because strtol stops at once on its terminating zero, which
// would look like success.
int Number(const std::string& word, bool& ok) {
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    ok = !word.empty() && *end == 0;
    return static_cast<int>(value);
}

// Splits at the first separator, and both halves must be numbers: "16x32" gives 16 and 32. When a
// half is bad, a and b may already have been overwritten, so they count only if the result is
// true.
bool Pair(const std::string& word, char separator, int& a, int& b) {
    size_t at = word.find(separator);
    bool okA = false, okB = false;
    if (at == std::string::npos) {
        return false;
    }
    a = Number(word.substr(0, at), okA);
    b = Number(word.substr(at + 1), okB);
    return okA && okB;
}

// Turns "none", "accent" or a # with six or eight hexadecimal digits into a colour. Without the
// last two digits the alpha stays 255. On a false result c may be partly changed.
bool Colour(const std::string& word, const TColour& accent, TColour& c) {
    if (word == "none") {
        c = {0, 0, 0, 0};
        return true;
    }
    if (word == "accent") {
        c = accent;
        return true;
    }
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#') {
        return false;
    }
    c = {0, 0, 0, 255};
    // Takes two digits at a time. A word of 7 characters gives k = 0 to 2, one of 9 gives k = 3 as
    // well and so sets the alpha.
    for (size_t k = 0; k * 2 + 1 < word.size(); k++) {
        char* end = nullptr;
        std::string part = word.substr(1 + 2 * k, 2);
        long v = std::strtol(part.c_str(), &end, 16);
        if (*end != 0) {
            return false;
        }
        c[k] = static_cast<std::uint8_t>(v);
    }
    return true;
}

// A hue of the colour wheel for picture number i, for the command strips.
TColour Hue(int i) {
    // Steps by the golden ratio, so that neighbouring numbers get hues far apart. Number 0 lies at
    // 0 and is red (210,40,40); number 1 lies at 3.71, in sector 3, and gives the blue 40,89,210.
    double h = std::fmod(i * 0.618034, 1.0) * 6.0;
    double f = h - std::floor(h);
    int sector = static_cast<int>(h);
    double r = 0, g = 0, b = 0, q = 1 - f, t = f;
    switch (sector) {
    case 0:
        r = 1;
        g = t;
        break;
    case 1:
        r = q;
        g = 1;
        break;
    case 2:
        g = 1;
        b = t;
        break;
    case 3:
        g = q;
        b = 1;
        break;
    case 4:
        r = t;
        b = 1;
        break;
    default:
        r = 1;
        b = q;
        break;
    }
    // Keeps each channel between 40 and 210, so a cell is neither black nor white and its white
    // mark stays visible.
    auto v = [](double x) { return static_cast<std::uint8_t>(40 + x * 170); };
    return {v(r), v(g), v(b), 255};
}

// Draws a drawing into the rectangle (ox, oy, w, h) of a canvas.
bool Draw(TReader& reader, const TDrawing& drawing, TCanvas& canvas, double ox, double oy, double w, double h,
          const TColour& accent, std::string& reason, int depth = 0);

// Carries out one command of a drawing. Its coordinates are in the drawing's own units and are
// scaled to the target rectangle. The tests go from command to command; one whose words do not fit
// its test falls through to the message at the end.
bool DrawCommand(TReader& reader, const std::vector<TToken>& t, const TDrawing& drawing, TCanvas& canvas, double ox,
                 double oy, double w, double h, const TColour& accent, std::string& reason, int depth) {
    const double sx = w / drawing.width, sy = h / drawing.height;
    // Edges are rounded, not widths, so shapes that touch in the drawing also touch on the canvas.
    // A drawing 32 wide in a rectangle 16 wide has sx = 0.5, and x = 10 lands on ox + 5.
    auto X = [&](double x) { return static_cast<int>(std::lround(ox + x * sx)); };
    auto Y = [&](double y) { return static_cast<int>(std::lround(oy + y * sy)); };
    const std::string& op = t[0].word;
    TColour c{};
    int x = 0, y = 0, cw = 0, ch = 0;
    // Puts the colour in word k into c and sets the reason itself, so that the callers only
    // return. It checks k against the number of words first.
    auto colourAt = [&](size_t k) {
        if (k >= t.size() || !Colour(t[k].word, accent, c)) {
            reason = "a colour (#RRGGBB, #RRGGBBAA, none or accent) is expected";
            return false;
        }
        return true;
    };
    if (op == "fill" && t.size() == 2) {
        if (!colourAt(1)) {
            return false;
        }
        for (int py = Y(0); py < Y(drawing.height); py++) {
            for (int px = X(0); px < X(drawing.width); px++) {
                canvas.Set(px, py, c);
            }
        }
        return true;
    }
    if ((op == "rect" || op == "frame") && t.size() == 4 && Pair(t[1].word, ',', x, y) &&
        Pair(t[2].word, 'x', cw, ch)) {
        if (!colourAt(3)) {
            return false;
        }
        // A rectangle keeps at least one pixel in each direction, or thin parts would vanish in
        // small icons. Scaled by one half, x = 3 with width 1 runs from 2 to 2 after rounding; the
        // maximum makes the right edge 3, and column 2 is painted.
        int left = X(x), top = Y(y), right = std::max(X(x + cw), left + 1), bottom = std::max(Y(y + ch), top + 1);
        for (int py = top; py < bottom; py++) {
            for (int px = left; px < right; px++) {
                if (op == "rect" || py == top || py == bottom - 1 || px == left || px == right - 1) {
                    canvas.Set(px, py, c);
                }
            }
        }
        return true;
    }
    int x1 = 0, y1 = 0;
    if (op == "line" && t.size() == 4 && Pair(t[1].word, ',', x, y) && Pair(t[2].word, ',', x1, y1)) {
        if (!colourAt(3)) {
            return false;
        }
        // One step for each pixel along the longer direction leaves no gap in the line. The
        // minimum of 1 avoids a division by zero when both ends fall on the same pixel. Both ends
        // are painted, since k runs up to steps inclusive.
        int steps = std::max({std::abs(X(x1) - X(x)), std::abs(Y(y1) - Y(y)), 1});
        for (int k = 0; k <= steps; k++) {
            canvas.Set(static_cast<int>(std::lround(X(x) + (X(x1) - X(x)) * double(k) / steps)),
                       static_cast<int>(std::lround(Y(y) + (Y(y1) - Y(y)) * double(k) / steps)), c);
        }
        return true;
    }
    bool ok = false;
    if (op == "disc" && t.size() == 4 && Pair(t[1].word, ',', x, y)) {
        int r = Number(t[2].word, ok);
        if (!ok || !colourAt(3)) {
            return false;
        }
        for (int py = Y(y - r); py <= Y(y + r); py++) {
            for (int px = X(x - r); px <= X(x + r); px++) {
                // Takes the centre of the pixel back into the drawing's units and compares it with
                // the radius there. With unequal scales the disc thus becomes the matching
                // ellipse.
                double dx = (px + 0.5 - ox) / sx - x, dy = (py + 0.5 - oy) / sy - y;
                if (dx * dx + dy * dy <= double(r) * r) {
                    canvas.Set(px, py, c);
                }
            }
        }
        return true;
    }
    // Draws another drawing into this one. Position with size and accent may each be left out;
    // next is the index of the first word after the position. The allowed word counts are all
    // even, so when a word stands at next, the one after it exists too.
    if (op == "use" && (t.size() == 2 || t.size() == 4 || t.size() == 6)) {
        auto found = reader.drawings.find(t[1].word);
        if (found == reader.drawings.end()) {
            reason = "unknown drawing '" + t[1].word + "'";
            return false;
        }
        // Without a position the used drawing fills the whole of this one. The rectangle is in
        // this drawing's units and is scaled on the way down: at half scale, "8,8 16x16" becomes
        // the offset 4,4 and the size 8 x 8.
        double ux = 0, uy = 0, uw = drawing.width, uh = drawing.height;
        size_t next = 2;
        if (t.size() >= 4 && Pair(t[2].word, ',', x, y) && Pair(t[3].word, 'x', cw, ch)) {
            ux = x;
            uy = y;
            uw = cw;
            uh = ch;
            next = 4;
        } else if (t.size() >= 4 && t[2].word != "accent") {
            reason = "\"use DRAWING [X,Y WxH] [accent COLOR]\" expected";
            return false;
        }
        // The used drawing inherits the accent unless the command names another, and the new one
        // holds only inside it. The word "accent" as the new colour means the one in force here.
        TColour inner = accent;
        if (next < t.size() && (t[next].word != "accent" || !Colour(t[next + 1].word, accent, inner))) {
            reason = "\"accent COLOR\" expected";
            return false;
        }
        return Draw(reader, found->second, canvas, ox + ux * sx, oy + uy * sy, uw * sx, uh * sy, inner, reason,
                    depth + 1);
    }
    if (op == "cells" && t.size() == 2) {
        // One picture per cell, each as wide as the strip is high, told apart
        // by hue and by a mark whose place is the cell's number.
        int count = Number(t[1].word, ok);
        if (!ok || count <= 0) {
            reason = "\"cells COUNT\" expected";
            return false;
        }
        // The cells take their size from the height alone, and the given width is not used. A
        // strip for 10 cells of 16 pixels must therefore be 160 wide; cells beyond the edge are
        // dropped by Set.
        double side = h;
        for (int i = 0; i < count; i++) {
            double left = ox + i * side;
            TColour hue = Hue(i);
            TColour dark = {static_cast<std::uint8_t>(hue[0] / 2), static_cast<std::uint8_t>(hue[1] / 2),
                            static_cast<std::uint8_t>(hue[2] / 2), 255};
            int inset = std::max(1, static_cast<int>(side / 8));
            int l = static_cast<int>(left) + inset, r = static_cast<int>(left + side) - inset;
            int top = static_cast<int>(oy) + inset, bottom = static_cast<int>(oy + side) - inset;
            for (int py = top; py < bottom; py++) {
                for (int px = l; px < r; px++) {
                    canvas.Set(px, py, (py == top || py == bottom - 1 || px == l || px == r - 1) ? dark : hue);
                }
            }
            int mark = std::max(2, static_cast<int>(side / 5));
            // The mark takes one of nine places, in columns by i % 3 and rows by i / 3 % 3, so
            // cells 0 and 9 share a place and differ by hue. In the first cell of a 16 pixel strip
            // l = 2, r = 14 and mark = 3, so the columns start at 3, 6 and 10 and stay inside the
            // frame.
            int mx = l + 1 + (i % 3) * (r - l - 2 - mark) / 2,
                my = top + 1 + ((i / 3) % 3) * (bottom - top - 2 - mark) / 2;
            for (int py = my; py < my + mark; py++) {
                for (int px = mx; px < mx + mark; px++) {
                    canvas.Set(px, py, {255, 255, 255, 255});
                }
            }
        }
        return true;
    }
    reason = "unknown or malformed drawing command '" + op +
             "' (known: fill, rect, frame, line, disc, use, cells, key, row)";
    return false;
}

bool Draw(TReader& reader, const TDrawing& drawing, TCanvas& canvas, double ox, double oy, double w, double h,
          const TColour& accent, std::string& reason, int depth) {
    // The count grows by one with each "use". Levels 0 to 8 are drawn and the next one is refused,
    // which also ends a drawing that uses itself directly or through others.
    if (depth > 8) {
        reason = "drawings use each other in a circle";
        return false;
    }
    // Keys and the row counter belong to this one call: a used drawing does not see the keys of
    // the drawing that uses it. A key must come before the rows that need it, and stating it again
    // changes only the rows that follow.
    std::map<char, TColour> keys;
    int row = 0;
    for (size_t i = 0; i < drawing.commands.size(); i++) {
        const std::vector<TToken>& t = drawing.commands[i];
        std::string inner;
        bool ok = true;
        if (t[0].word == "key") {
            TColour c{};
            ok = t.size() == 3 && t[1].word.size() == 1 && Colour(t[2].word, accent, c);
            if (ok) {
                keys[t[1].word[0]] = c;
            } else {
                inner = "\"key CHARACTER COLOUR\" expected";
            }
        } else if (t[0].word == "row") {
            // A character picture: one row of pixels of the drawing's canvas a line.
            const std::string text = t.size() == 2 ? t[1].word : std::string();
            // Rows fill the drawing from the top, each as wide as the drawing itself. Fewer rows
            // than the height are allowed and leave the rest as it was.
            ok = static_cast<int>(text.size()) == drawing.width && row < drawing.height;
            if (!ok) {
                inner = "a row must be " + std::to_string(drawing.width) + " characters and the rows at most " +
                        std::to_string(drawing.height);
            }
            for (size_t x = 0; ok && x < text.size(); x++) {
                auto key = keys.find(text[x]);
                if (key == keys.end()) {
                    ok = false;
                    inner = std::string("the character '") + text[x] + "' has no key";
                    break;
                }
                double sx = w / drawing.width, sy = h / drawing.height;
                for (int py = static_cast<int>(oy + row * sy); py < static_cast<int>(oy + (row + 1) * sy); py++) {
                    for (int px = static_cast<int>(ox + x * sx); px < static_cast<int>(ox + (x + 1) * sx); px++) {
                        canvas.Set(px, py, key->second);
                    }
                }
            }
            row++;
        } else {
            ok = DrawCommand(reader, t, drawing, canvas, ox, oy, w, h, accent, inner, depth);
        }
        if (!ok) {
            // A reason that already begins with "line " comes from a drawing reached by "use" and
            // names the innermost place, so it is passed on unchanged. Otherwise each level would
            // put its own line in front.
            reason = inner.rfind("line ", 0) == 0 ? inner : "line " + std::to_string(drawing.lines[i]) + ": " + inner;
            return false;
        }
    }
    return true;
}

// Makes a canvas of the wanted size and stretches the drawing over all of it. It starts with
// zeros, that is fully transparent, so pixels that no command touches stay transparent. The result
// counts only when ok is true.
TCanvas Render(TReader& reader, const TDrawing& drawing, int width, int height, const TColour& accent,
               std::string& reason, bool& ok) {
    TCanvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    ok = Draw(reader, drawing, canvas, 0, 0, width, height, accent, reason);
    return canvas;
}

// A derived picture: grey levels, the colours of the 4-bit palette, or the
// mask (black where the picture is opaque, white elsewhere).
// The button grey: the grey and low-colour strips have no alpha channel, so
// their transparent pixels are painted in it; the program maps it to the
// current button face or masks it out. No visible pixel is given it.
const TColour buttonGrey = {192, 192, 192, 255};

// Changes the canvas pixel by pixel in the way that how names; an unknown name returns false on
// the first pixel. Callers hand in a copy, so that the source picture stays usable for further
// derivations.
bool Derive(TCanvas& canvas, const std::string& how, int depth) {
    std::vector<TColour> low = FixedPalette(4);
    // Takes the button grey out of the sixteen colours, so that Nearest cannot choose it for a
    // visible pixel. The other fifteen remain.
    low.erase(std::remove(low.begin(), low.end(), buttonGrey), low.end());
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        TColour c = {canvas.rgba[i], canvas.rgba[i + 1], canvas.rgba[i + 2], canvas.rgba[i + 3]};
        if ((how == "gray" || how == "low") && c[3] == 0) {
            c = buttonGrey;
        } else if (how == "gray") {
            // Weighs green most and blue least, as the eye does; the weights add up to 1000, so
            // white stays 255. Pure red gives 255 * 299 / 1000 = 76.
            int grey = (c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000;
            if (depth == 4) {
                // Rounds down to a multiple of 17, which leaves the sixteen levels 0, 17 to 255:
                // 200 becomes 187.
                grey = grey / 17 * 17;
            }
            // A visible pixel that happens to have the level 192 becomes 191, or it would be taken
            // for a transparent one.
            if (grey == buttonGrey[0]) {
                grey--;
            }
            c = {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                 c[3]};
        } else if (how == "low") {
            c = Nearest(c, low);
        } else if (how == "mask") {
            // The limit is half opacity: alpha 128 counts as opaque and gives black, 127 gives
            // white. The mask itself is fully opaque.
            std::uint8_t v = c[3] >= 128 ? 0 : 255;
            c = {v, v, v, 255};
        } else {
            return false;
        }
        std::copy(c.begin(), c.end(), canvas.rgba.begin() + static_cast<long>(i));
    }
    return true;
}

// The depths that EncodePng can handle. The statements that take a depth check it here before
// anything is drawn, because the encoder does not check it again.
bool ValidDepth(int depth) { return depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32; }

// Appends one resource to the caller's list. A name that reads as a whole decimal number is stored
// as a number, any other as text, so "12" and "MAIN" are told apart here and nowhere else. The
// data is taken by value and moved on, which spares large contents a copy.
void AddResource(TReader& reader, int typeNumber, const std::string& typeName, const std::string& name,
                 std::vector<std::uint8_t> data) {
    TResource resource;
    resource.typeNumber = typeNumber;
    resource.typeName = typeName;
    bool numeric = false;
    int number = Number(name, numeric);
    if (numeric) {
        resource.nameNumber = number;
    } else {
        resource.name = name;
    }
    resource.data = std::move(data);
    reader.resources->push_back(std::move(resource));
}

// The list of numbers "A,B,C-D".
bool NumberList(const std::string& word, std::vector<int>& numbers) {
    std::stringstream in(word);
    std::string part;
    numbers.clear();
    while (std::getline(in, part, ',')) {
        int a = 0, b = 0;
        bool ok = false;
        // A range holds at most 1000 numbers, and its ends must be in rising order. A part that
        // fails this is tried as a single number: "5-3" is then refused, while "-5" has no first
        // half for Pair and is read as minus five. An empty part between commas is refused as
        // well.
        if (Pair(part, '-', a, b) && a <= b && b - a < 1000) {
            for (int n = a; n <= b; n++) {
                numbers.push_back(n);
            }
        } else {
            a = Number(part, ok);
            if (!ok) {
                return false;
            }
            numbers.push_back(a);
        }
    }
    return !numbers.empty();
}

// ---- the empty word-processor document ----

// Writes value into bytes at offset, least significant byte first.
void Set16(std::vector<std::uint8_t>& bytes, size_t offset, unsigned value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Set32(std::vector<std::uint8_t>& bytes, size_t offset, std::uint32_t value) {
    Set16(bytes, offset, value & 0xFFFF);
    Set16(bytes, offset + 2, value >> 16);
}

// The two streams of an empty document of the Word 97-2003 binary format:
// the main stream (file information block, the text - one paragraph mark -
// and the character and paragraph property pages) and the table stream
// (style sheet, section table, property bin tables, font table, document
// properties and the piece table). Each is 4096 bytes.
struct TWordStreams {
    std::vector<std::uint8_t> main;
    std::vector<std::uint8_t> table;
};

// Builds the table stream first and notes where each structure lies, because the main stream's
// information block has to state these offsets and sizes. The numbers depend on each other: a
// structure that changes its length must also change the counts written in front of it.
TWordStreams EmptyWordStreams() {
    const std::uint32_t textAt = 1024;     // the paragraph mark, one byte (8-bit text)
    const std::uint32_t characterPage = 3; // 512-byte page of the character properties
    const std::uint32_t paragraphPage = 4; // and of the paragraph properties
    const std::uint32_t mainUsed = 5 * 512;

    TWordStreams streams;
    std::vector<std::uint8_t>& table = streams.table;
    // The places of the table stream's structures, in the order of the
    // file information block's pairs (index, offset, size).
    struct TPlace {
        int pair;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<TPlace> places;
    auto begin = [&] { return static_cast<std::uint32_t>(table.size()); };
    // Notes the size before the padding byte is added, so the recorded size is exact while the
    // next structure still starts at an even offset. The piece table has 21 bytes, for example,
    // and is recorded as 21.
    auto finish = [&](int pair, std::uint32_t at) {
        places.push_back({pair, at, begin() - at});
        if (table.size() % 2) {
            table.push_back(0);
        }
    };

    // Style sheet: header of 18 bytes, 15 style slots, slot 0 the paragraph style "Normal".
    std::uint32_t at = begin();
    Put16(table, 18);
    Put16(table, 15);   // style slots
    Put16(table, 10);   // base size of a style
    Put16(table, 1);    // built-in style names are written
    Put16(table, 0x5B); // highest built-in style id known
    Put16(table, 15);   // fixed-index slots
    Put16(table, 0);
    for (int i = 0; i < 3; i++) {
        Put16(table, 0); // default fonts: font 0
    }
    // The 32 bytes are the 10 of the base, 2 for the name's length, 12 for its six characters, 2
    // for its closing zero, 4 for the paragraph properties with their length, and 2 for the empty
    // character properties. Another name would change this number and the one in the fifth word of
    // the base.
    Put16(table, 32);     // slot 0: 32 bytes
    Put16(table, 0x0000); // style id 0 (Normal)
    Put16(table, 0xFFF1); // paragraph style, no base style
    Put16(table, 0x0002); // two property groups, next style 0
    Put16(table, 32);
    Put16(table, 0);
    const std::u16string normal = u"Normal";
    Put16(table, static_cast<unsigned>(normal.size()));
    for (char16_t c : normal) {
        Put16(table, c);
    }
    Put16(table, 0);
    Put16(table, 2); // paragraph properties: style 0, nothing else
    Put16(table, 0);
    Put16(table, 0); // character properties: none
    for (int i = 1; i < 15; i++) {
        Put16(table, 0); // empty slots
    }
    finish(0, at);
    // The same style sheet is entered under pair 0 and pair 1. The size is taken from the entry
    // just made, so this line must directly follow the finish call.
    places.push_back({1, at, places.back().size});

    // Section table: one section over the text, without own properties.
    at = begin();
    // The section covers the character positions 0 to 1, the single paragraph mark. The 12 bytes
    // after them describe it, and the offset 0xFFFFFFFF says that it has no properties of its own.
    Put32(table, 0);
    Put32(table, 1);
    Put16(table, 0);
    Put32(table, 0xFFFFFFFF);
    Put16(table, 0);
    Put32(table, 0xFFFFFFFF);
    finish(6, at);

    // Character and paragraph property bins: one page each for the text's byte.
    at = begin();
    // The range is given in byte offsets of the main stream, from 1024 to 1025, followed by the
    // number of the 512-byte page. The page itself must state the same range, which is done
    // further down.
    Put32(table, textAt);
    Put32(table, textAt + 1);
    Put32(table, characterPage);
    finish(12, at);
    at = begin();
    Put32(table, textAt);
    Put32(table, textAt + 1);
    Put32(table, paragraphPage);
    finish(13, at);

    // Font table: Times New Roman.
    at = begin();
    Put16(table, 1);
    Put16(table, 0);
    const std::u16string face = u"Times New Roman";
    const std::uint8_t panose[10] = {2, 2, 6, 3, 5, 4, 5, 2, 3, 4};
    // The length leaves out its own byte. The terms follow the order in which the fields are
    // written; with 15 characters and the closing zero the sum is 39 + 32 = 71.
    table.push_back(static_cast<std::uint8_t>(1 + 2 + 1 + 1 + 10 + 24 + 2 * (face.size() + 1)));
    table.push_back(0x16); // variable pitch, TrueType, roman family
    Put16(table, 400);     // weight
    table.push_back(0);    // character set
    table.push_back(0);    // no alternative name
    table.insert(table.end(), panose, panose + 10);
    table.resize(table.size() + 24, 0); // font signature
    for (char16_t c : face) {
        Put16(table, c);
    }
    Put16(table, 0);
    finish(15, at);

    // Document properties (500 bytes): default tab stop of half an inch,
    // footnotes numbered from 1; everything else as a new document has it.
    at = begin();
    table.resize(table.size() + 500, 0);
    Set16(table, at + 2, 1 << 2);
    // The tab stop is given in twentieths of a point, of which an inch has 1440.
    Set16(table, at + 10, 720);
    finish(31, at);

    // Piece table: the one character is 8-bit text at textAt.
    at = begin();
    table.push_back(0x02);
    // The 16 bytes are two character positions of 4 bytes and one piece of 8 bytes. The byte 0x02
    // before them marks the part as the piece table.
    Put32(table, 16);
    Put32(table, 0);
    Put32(table, 1);
    Put16(table, 0);
    // The bit 0x40000000 marks 8-bit text, and for such text the format stores the offset doubled:
    // 1024 becomes 2048, so the value is 0x40000800.
    Put32(table, 0x40000000 | (textAt * 2));
    Put16(table, 0);
    finish(33, at);
    // Fills the stream up to 4096 bytes. That is the cut-off of the compound file, below which a
    // stream would have to lie in the mini stream; the sector numbers in EmptyWordDocument rely on
    // exactly this size.
    table.resize(4096, 0);

    // Main stream: the file information block.
    std::vector<std::uint8_t>& main = streams.main;
    main.assign(4096, 0);
    Set16(main, 0, 0xA5EC);  // identifier
    Set16(main, 2, 0x00C1);  // format version (Word 97 and later)
    Set16(main, 6, 0x0409);  // language
    Set16(main, 10, 0x1200); // the table stream is 1Table; extended characters
    Set16(main, 12, 0x00BF);
    Set32(main, 24, textAt); // the text's first and end offsets, as older readers take them
    Set32(main, 28, textAt + 1);
    // The counts fix where the following parts begin: 14 values of 2 bytes from 34 end at 62, 22
    // values of 4 bytes from 64 end at 152, and 0x5D pairs of 8 bytes from 154 end at 898. The
    // block thus stays clear of the text at 1024.
    Set16(main, 32, 14);        // 16-bit values
    Set16(main, 62, 22);        // 32-bit values
    Set32(main, 64, mainUsed);  // bytes of the stream in use
    Set32(main, 64 + 3 * 4, 1); // characters of the main text
    Set16(main, 152, 0x5D);     // offset and size pairs
    for (const TPlace& place : places) {
        // Each pair is an offset and a size in the table stream at a fixed place: pair 33, the
        // piece table, lies at 154 + 264 = 418. Pairs without an entry in places stay zero, which
        // means that the structure is absent.
        Set32(main, 154 + 8 * place.pair, place.offset);
        Set32(main, 154 + 8 * place.pair + 4, place.size);
    }
    Set16(main, 154 + 8 * 0x5D, 0); // no further values
    main[textAt] = 0x0D;            // the paragraph mark
    // Character properties page: one run over the text, default properties.
    const size_t characters = characterPage * 512;
    // A property page begins with the offsets of its runs and ends, in byte 511, with their
    // number. The byte after the offsets says where the properties lie, counted in words; 0 means
    // default properties.
    Set32(main, characters, textAt);
    Set32(main, characters + 4, textAt + 1);
    main[characters + 8] = 0;
    main[characters + 511] = 1;
    // Paragraph properties page: one paragraph of style 0.
    const size_t paragraphs = paragraphPage * 512;
    Set32(main, paragraphs, textAt);
    Set32(main, paragraphs + 4, textAt + 1);
    main[paragraphs + 8] = 496 / 2; // its properties at byte 496, in words
    main[paragraphs + 496] = 0;     // length in the next byte, in words
    main[paragraphs + 497] = 1;
    Set16(main, paragraphs + 498, 0);
    main[paragraphs + 511] = 1;
    return streams;
}

// An OLE compound file (512-byte sectors) whose root has the class of
// Word.Document.8 and which holds the streams WordDocument and 1Table of an
// empty document and \1CompObj naming the class. 21 sectors: header, FAT,
// directory, mini FAT, mini stream, 8 + 8 sectors of the two large streams.
std::vector<std::uint8_t> EmptyWordDocument() {
    const std::uint32_t free = 0xFFFFFFFF, end = 0xFFFFFFFE, fatSector = 0xFFFFFFFD;
    const std::uint8_t wordClass[16] = {0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    std::vector<std::uint8_t> compObj;
    Put32(compObj, 0xFFFE0001);
    Put32(compObj, 0x00000A03);
    Put32(compObj, 0xFFFFFFFF);
    compObj.insert(compObj.end(), wordClass, wordClass + 16);
    for (const char* text : {"Microsoft Word 97-2003 Document", "MSWordDoc", "Word.Document.8"}) {
        // Each text is preceded by its length with the closing zero counted, and the zero is
        // written too: "MSWordDoc" has the length 10.
        Put32(compObj, static_cast<std::uint32_t>(std::string(text).size() + 1));
        compObj.insert(compObj.end(), text, text + std::string(text).size() + 1);
    }
    Put32(compObj, 0x71B239F4);
    for (int i = 0; i < 3; i++) {
        Put32(compObj, 0);
    }
    const std::uint32_t compObjSize = static_cast<std::uint32_t>(compObj.size());
    // Rounds up to whole mini sectors of 64 bytes. The stream has 114 bytes here and takes 2 of
    // them; the single sector set aside for the mini stream has room for 8.
    const std::uint32_t miniSectors = (compObjSize + 63) / 64;
    const TWordStreams streams = EmptyWordStreams();

    std::vector<std::uint8_t> file;
    // Header.
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    file.insert(file.end(), signature, signature + 8);
    file.resize(24, 0);
    Put16(file, 0x003E);
    Put16(file, 0x0003);
    Put16(file, 0xFFFE);
    // Sector sizes are given as powers of two: 9 stands for 512 bytes and the 6 after it for mini
    // sectors of 64.
    Put16(file, 9);
    Put16(file, 6);
    file.resize(44, 0);
    Put32(file, 1);    // FAT sectors
    Put32(file, 1);    // first directory sector
    Put32(file, 0);    // transaction signature
    Put32(file, 4096); // mini stream cut-off
    Put32(file, 2);    // first mini FAT sector
    Put32(file, 1);    // mini FAT sectors
    Put32(file, end);  // no DIFAT sector
    Put32(file, 0);
    Put32(file, 0); // the FAT is sector 0
    // The rest of the header is the list of FAT sectors. Only its first entry, the 0 written just
    // before, is used; the others are marked as free.
    while (file.size() < 512) {
        Put32(file, free);
    }
    // Sector 0: FAT.
    std::vector<std::uint32_t> fat(128, free);
    fat[0] = fatSector;
    fat[1] = end;
    fat[2] = end;
    fat[3] = end;
    for (std::uint32_t s = 4; s < 20; s++) {
        // Each entry names the next sector of its chain. Sectors 4 to 11 form one chain and 12 to
        // 19 the other, so 11 and 19 carry the end mark and must not lead on.
        fat[s] = (s == 11 || s == 19) ? end : s + 1;
    }
    for (std::uint32_t entry : fat) {
        Put32(file, entry);
    }
    // Sector 1: directory.
    auto entry = [&](const std::string& name, int type, std::uint32_t left, std::uint32_t right, std::uint32_t child,
                     const std::uint8_t* clsid, std::uint32_t start, std::uint32_t size) {
        size_t at = file.size();
        for (char c : name) {
            Put16(file, static_cast<unsigned char>(c));
        }
        file.resize(at + 64, 0);
        Put16(file, name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
        file.push_back(static_cast<std::uint8_t>(type));
        file.push_back(type == 0 ? 0 : 1); // black
        Put32(file, left);
        Put32(file, right);
        Put32(file, child);
        for (int k = 0; k < 16; k++) {
            file.push_back(clsid ? clsid[k] : 0);
        }
        file.resize(at + 116, 0);
        Put32(file, start);
        Put32(file, size);
        Put32(file, 0);
    };
    // The siblings form a tree ordered by name length, then name:
    // 1Table < \1CompObj < WordDocument, with \1CompObj at the top.
    entry("Root Entry", 5, free, free, 3, wordClass, 3, miniSectors * 64);
    entry("WordDocument", 2, free, free, free, nullptr, 4, 4096);
    entry("1Table", 2, free, free, free, nullptr, 12, 4096);
    // The name is joined from two literals because a hexadecimal escape takes all hexadecimal
    // digits that follow: in one literal the C would be read as part of the escape. The start 0 is
    // a mini sector, since the stream is smaller than the cut-off.
    entry(std::string("\x01") + "CompObj", 2, 2, 1, free, nullptr, 0, compObjSize);
    // Sector 2: mini FAT.
    for (std::uint32_t s = 0; s < 128; s++) {
        // The mini FAT has its own numbering from 0. With 2 mini sectors the entries are 1 and the
        // end mark, and all the others are free.
        Put32(file, s < miniSectors ? (s + 1 == miniSectors ? end : s + 1) : free);
    }
    // Sector 3: the mini stream.
    file.insert(file.end(), compObj.begin(), compObj.end());
    // The header and sectors 0 to 3 make 5 * 512 = 2560 bytes. Filling up to there lets the first
    // large stream begin at sector 4, as its directory entry states.
    file.resize(5 * 512, 0);
    // Sectors 4-11: WordDocument; sectors 12-19: 1Table.
    file.insert(file.end(), streams.main.begin(), streams.main.end());
    file.insert(file.end(), streams.table.begin(), streams.table.end());
    return file;
}

// ---- the resource file ----

bool ReadBlockDrawing(const std::vector<TToken>& t, int line, TDrawing& drawing) {
    drawing.commands.push_back(t);
    drawing.lines.push_back(line);
    return true;
}

} // namespace

// Reads the file line by line through handle and appends the finished resources in the order in
// which they arise. The old contents of resources are dropped at the start. After a failure the
// list may hold what was made before the bad line, so it counts only when the result is true.
bool ReadResources(const std::string& path, std::vector<TResource>& resources, std::string& error) {
    TReader reader;
    reader.path = path;
    size_t slash = path.rfind('/');
    // Paths in the file are relative to the folder of the resource file, not to the working
    // directory. A path without a slash means the current folder.
    reader.folder = slash == std::string::npos ? "." : path.substr(0, slash);
    reader.resources = &resources;
    resources.clear();

    // The block being read: a drawing, bitmap or cursor ended by "end".
    enum { None, InDrawing, InBitmap, InCursor } block = None;
    std::string blockName;
    TDrawing current;
    int blockDepth = 0, hotX = 0, hotY = 0, blockLine = 0;
    std::map<std::string, int> seen;

    // Draws the finished block at its own size and makes its resources. A bitmap gives one
    // resource of type 2 and stays available for "derive". A cursor gives an image and a group
    // that refers to it.
    auto finishPicture = [&](std::string& reason) {
        bool ok = false;
        TCanvas canvas = Render(reader, current, current.width, current.height, {0, 0, 0, 255}, reason, ok);
        if (!ok) {
            return false;
        }
        if (block == InBitmap) {
            reader.pictures[blockName] = canvas;
            AddResource(reader, 2, "", blockName,
                        EncodePng(canvas.rgba, canvas.width, canvas.height, blockDepth, false));
            return true;
        }
        int id = reader.nextCursorImage++;
        std::vector<std::uint8_t> image;
        // The hot spot stands in front of the cursor's picture, and the size in the group counts
        // these 4 bytes as well. The group must therefore be made after the image is complete, and
        // before the image is moved away.
        Put16(image, static_cast<unsigned>(hotX));
        Put16(image, static_cast<unsigned>(hotY));
        std::vector<std::uint8_t> png = EncodePng(canvas.rgba, canvas.width, canvas.height, blockDepth, true);
        image.insert(image.end(), png.begin(), png.end());
        std::vector<std::uint8_t> group;
        Put16(group, 0);
        Put16(group, 2);
        Put16(group, 1);
        Put16(group, static_cast<unsigned>(canvas.width));
        Put16(group, static_cast<unsigned>(canvas.height));
        Put16(group, 1);
        Put16(group, static_cast<unsigned>(blockDepth));
        Put32(group, static_cast<std::uint32_t>(image.size()));
        Put16(group, static_cast<unsigned>(id));
        AddResource(reader, 1, "", std::to_string(id), std::move(image));
        AddResource(reader, 12, "", blockName, std::move(group));
        return true;
    };

    auto handle = [&](const std::vector<TToken>& t, int line, std::string& reason) {
        // A quoted first word is replaced by an empty text, which matches no statement, so a line
        // that begins with a quoted text is never taken for a command.
        const std::string& op = t[0].quoted ? std::string() : t[0].word;
        if (block != None) {
            if (op == "end" && t.size() == 1) {
                bool ok = true;
                if (block == InDrawing) {
                    reader.drawings[blockName] = current;
                } else {
                    ok = finishPicture(reason);
                }
                block = None;
                return ok;
            }
            if (t[0].quoted) {
                reason = "a drawing command is expected";
                return false;
            }
            return ReadBlockDrawing(t, line, current);
        }
        // Records a name under its kind and refuses a second use, so a bitmap and a cursor may
        // share a name while two bitmaps may not. The line of the first use is kept for the
        // message.
        auto named = [&](const std::string& kind, const std::string& name) {
            auto [place, added] = seen.emplace(kind + " " + name, line);
            if (!added) {
                reason = "duplicate " + kind + " '" + name + "' (first stated on line " +
                         std::to_string(place->second) + ")";
            }
            return added;
        };
        for (const TToken& token : t) {
            if (token.quoted && op != "commandlist") {
                reason = "texts in double quotes belong only to command lists";
                return false;
            }
        }
        int width = 0, height = 0;
        bool ok = false;
        if (op == "drawing" && t.size() == 3 && Pair(t[2].word, 'x', width, height) && width > 0 && height > 0) {
            if (!named("drawing", t[1].word)) {
                return false;
            }
            block = InDrawing;
        } else if (op == "bitmap" && (t.size() == 4 || t.size() == 7) && Pair(t[2].word, 'x', width, height) &&
                   width > 0 && height > 0) {
            blockDepth = Number(t[3].word, ok);
            if (!ok || !ValidDepth(blockDepth)) {
                reason = "bits per pixel must be 1, 4, 8, 24 or 32";
                return false;
            }
            if (!named("bitmap", t[1].word)) {
                return false;
            }
            if (t.size() == 7) {
                // bitmap NAME WxH DEPTH derive SOURCE gray|low|mask
                auto source = reader.pictures.find(t[5].word);
                if (t[4].word != "derive" || source == reader.pictures.end()) {
                    reason = "\"derive SOURCE gray|low|mask\" with a bitmap stated before is expected";
                    return false;
                }
                // Works on a copy, so the source stays unchanged and can serve for several
                // derivations. The result is entered as a picture as well and can itself be the
                // source of a later one.
                TCanvas canvas = source->second;
                if (canvas.width != width || canvas.height != height) {
                    reason = "a derived bitmap has the size of its source";
                    return false;
                }
                if (!Derive(canvas, t[6].word, blockDepth)) {
                    reason = "unknown derivation '" + t[6].word + "' (known: gray, low, mask)";
                    return false;
                }
                reader.pictures[t[1].word] = canvas;
                AddResource(reader, 2, "", t[1].word, EncodePng(canvas.rgba, width, height, blockDepth, false));
                return true;
            }
            block = InBitmap;
        } else if (op == "cursor" && t.size() == 5 && Pair(t[2].word, 'x', width, height) &&
                   Pair(t[4].word, ',', hotX, hotY)) {
            blockDepth = Number(t[3].word, ok);
            if (!ok || !ValidDepth(blockDepth) || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) {
                reason = "bad cursor depth or hot spot outside the cursor";
                return false;
            }
            if (!named("cursor", t[1].word)) {
                return false;
            }
            block = InCursor;
        } else if (op == "icon" && (t.size() == 5 || t.size() == 7)) {
            // icon NUMBERS SIZES DEPTHS DRAWING [accent COLOUR]
            std::vector<int> numbers, sizes, depths;
            auto drawing = reader.drawings.find(t[4].word);
            TColour accent = {0, 0, 0, 255};
            if (!NumberList(t[1].word, numbers) || !NumberList(t[2].word, sizes) || !NumberList(t[3].word, depths) ||
                drawing == reader.drawings.end() ||
                (t.size() == 7 && (t[5].word != "accent" || !Colour(t[6].word, accent, accent)))) {
                reason = "\"icon NUMBERS SIZES DEPTHS DRAWING [accent COLOUR]\" with a drawing stated before is "
                         "expected";
                return false;
            }
            for (int depth : depths) {
                if (!ValidDepth(depth)) {
                    reason = "bits per pixel must be 1, 4, 8, 24 or 32";
                    return false;
                }
            }
            // Each number gets its own group and its own images, even when the drawing is the
            // same. The drawing is rendered once for each size and that canvas is then encoded for
            // each depth.
            for (int number : numbers) {
                if (!named("icon", std::to_string(number))) {
                    return false;
                }
                std::vector<std::uint8_t> group;
                Put16(group, 0);
                Put16(group, 1);
                // The number of entries must match what the two loops below write: sizes 16,32
                // with depths 4,8,32 give 6 entries.
                Put16(group, static_cast<unsigned>(sizes.size() * depths.size()));
                for (int size : sizes) {
                    if (size <= 0 || size > 256) {
                        reason = "icon sizes are 1 to 256 pixels";
                        return false;
                    }
                    TCanvas canvas = Render(reader, drawing->second, size, size, accent, reason, ok);
                    if (!ok) {
                        return false;
                    }
                    for (int depth : depths) {
                        std::vector<std::uint8_t> png = EncodePng(canvas.rgba, size, size, depth, true);
                        int id = reader.nextIconImage++;
                        // Width and height have one byte each, in which 256 does not fit; the icon
                        // format writes it as 0.
                        group.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
                        group.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
                        group.push_back(depth == 4 ? 16 : 0);
                        group.push_back(0);
                        Put16(group, 1);
                        Put16(group, static_cast<unsigned>(depth));
                        // The picture's size must be taken before png is moved into the list
                        // further down.
                        Put32(group, static_cast<std::uint32_t>(png.size()));
                        Put16(group, static_cast<unsigned>(id));
                        AddResource(reader, 3, "", std::to_string(id), std::move(png));
                    }
                }
                AddResource(reader, 14, "", std::to_string(number), std::move(group));
            }
            return true;
        } else if (op == "toolbar" && t.size() >= 5) {
            // toolbar NUMBER WIDTH HEIGHT COMMAND...
            std::vector<std::uint8_t> data;
            Put16(data, 1);
            bool allOk = true;
            std::vector<int> values;
            for (size_t k = 2; k < t.size(); k++) {
                values.push_back(Number(t[k].word, ok));
                allOk = allOk && ok;
            }
            if (!allOk || !named("toolbar", t[1].word)) {
                // A reason is already present when named found a duplicate, and it must not be
                // overwritten. When a number was bad, named was not called and the general message
                // is set here.
                if (reason.empty()) {
                    reason = "\"toolbar NUMBER WIDTH HEIGHT COMMAND...\" expected";
                }
                return false;
            }
            Put16(data, static_cast<unsigned>(values[0]));
            Put16(data, static_cast<unsigned>(values[1]));
            // The first two values are width and height, so the number of commands is two less:
            // "toolbar 5 16 15 100 101" gives the count 2 and the commands 100 and 101.
            Put16(data, static_cast<unsigned>(values.size() - 2));
            for (size_t k = 2; k < values.size(); k++) {
                Put16(data, static_cast<unsigned>(values[k]));
            }
            AddResource(reader, 241, "", t[1].word, std::move(data));
            return true;
        } else if ((op == "categorylist" || op == "category") && t.size() >= 3) {
            // Items: names as texts; "none" is the number 0.
            std::vector<std::uint8_t> data;
            for (size_t k = 2; k < t.size(); k++) {
                if (t[k].word == "none") {
                    // The unit 0xFFFF in front says that a number follows and not a text; names
                    // are written as text with a closing zero.
                    Put16(data, 0xFFFF);
                    Put16(data, 0);
                } else {
                    PutText16(data, t[k].word);
                }
            }
            if (!named(op, t[1].word)) {
                return false;
            }
            AddResource(reader, op == "category" ? 256 : 257, "", t[1].word, std::move(data));
            return true;
        } else if (op == "commandlist" && t.size() >= 3 && t[2].quoted) {
            // commandlist NAME "inner name" COMMAND|FROM-TO|separator...
            std::vector<std::uint8_t> data;
            std::string inner(t[2].text.begin(), t[2].text.end());
            PutText16(data, inner);
            // Ranges are written out one by one and a separator becomes 0: "10-12 separator 20"
            // gives 10, 11, 12, 0, 20.
            for (size_t k = 3; k < t.size(); k++) {
                std::vector<int> numbers;
                if (t[k].word == "separator") {
                    Put16(data, 0);
                    continue;
                }
                if (t[k].quoted || !NumberList(t[k].word, numbers)) {
                    reason = "a command number, a range FROM-TO or \"separator\" is expected, not '" + t[k].word + "'";
                    return false;
                }
                for (int number : numbers) {
                    Put16(data, static_cast<unsigned>(number));
                }
            }
            if (!named(op, t[1].word)) {
                return false;
            }
            AddResource(reader, 258, "", t[1].word, std::move(data));
            return true;
        } else if (op == "binary" && t.size() >= 4) {
            // binary TYPE NAME file PATH | binary TYPE NAME worddocument
            std::vector<std::uint8_t> data;
            if (t[3].word == "file" && t.size() == 5) {
                std::ifstream in(reader.folder + "/" + t[4].word, std::ios::binary);
                if (!in) {
                    reason = "cannot open " + reader.folder + "/" + t[4].word;
                    return false;
                }
                data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            } else if (t[3].word == "worddocument" && t.size() == 4) {
                data = EmptyWordDocument();
            } else {
                reason = "\"binary TYPE NAME file PATH\" or \"binary TYPE NAME worddocument\" expected";
                return false;
            }
            if (data.empty()) {
                reason = "a template file must not be empty";
                return false;
            }
            // The type is part of the kind, so the same name may occur under different types. The
            // type goes to AddResource as a text with the type number 0.
            if (!named("binary " + t[1].word, t[2].word)) {
                return false;
            }
            AddResource(reader, 0, t[1].word, t[2].word, std::move(data));
            return true;
        } else {
            reason = "unknown or malformed line '" + op +
                     "' (known: drawing, bitmap, cursor, icon, toolbar, categorylist, category, commandlist, binary)";
            return false;
        }
        // Only the statements that open a block arrive here; the others have returned by now. The
        // drawing starts afresh, so no commands of the block before it remain.
        blockName = t[1].word;
        blockLine = line;
        current = TDrawing();
        current.width = width;
        current.height = height;
        return true;
    };
    if (!ForEachLine(path, handle, error)) {
        return false;
    }
    // The file ended inside a block, whose resource was therefore never made. The message gives
    // the line on which the block began.
    if (block != None) {
        error = path + ":" + std::to_string(blockLine) + ": the block " + blockName + " has no \"end\"";
        return false;
    }
    return true;
}

std::string ResourceSource(const std::vector<TResource>& resources) {
    std::ostringstream out;
    out << "namespace Res {\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources.size(); i++) {
        const std::vector<std::uint8_t>& data = resources[i].data;
        // One more byte than the data is declared, for the closing zero of the string literal,
        // which C++ does not allow to be cut off. The size in the table below leaves it out.
        out << "alignas(4) const unsigned char resource" << i << "[" << data.size() << " + 1] =\n";
        for (size_t at = 0; at < data.size(); at += 48) {
            out << "    \"";
            for (size_t k = at; k < std::min(data.size(), at + 48); k++) {
                char octal[8];
                // Each byte is written with three octal digits, the most that such an escape can
                // take. A digit from the next byte can thus not be drawn into it: the bytes 1 and
                // 49 become \001\061.
                std::snprintf(octal, sizeof octal, "\\%03o", data[k]);
                out << octal;
            }
            out << "\"\n";
        }
        // Without data the loop writes no literal at all, and the array would lack its initial
        // value.
        if (data.empty()) {
            out << "    \"\"\n";
        }
        out << ";\n\n";
    }
    out << "} // namespace\n\n";
    // An array without elements is not allowed in C++, so an empty list gives a null pointer, and
    // the count of 0 written at the end tells readers not to follow it.
    if (resources.empty()) {
        out << "const TResourceEntry* const resourceTable = nullptr;\n";
    } else {
        out << "const TResourceEntry resourceEntries[] = {\n";
        for (size_t i = 0; i < resources.size(); i++) {
            const TResource& r = resources[i];
            // An absent type name or name is written as nullptr, in which case the number beside
            // it applies.
            auto literal = [](const std::string& text) {
                return text.empty() ? std::string("nullptr") : "u\"" + text + "\"";
            };
            out << "    {" << r.typeNumber << ", " << literal(r.typeName) << ", " << r.nameNumber << ", "
                << literal(r.name) << ", resource" << i << ", " << r.data.size() << "},\n";
        }
        out << "};\n\nconst TResourceEntry* const resourceTable = resourceEntries;\n";
    }
    out << "const int resourceCount = " << resources.size() << ";\n\n} // namespace Res\n";
    return out.str();
}

} // namespace ResGen
