/*
 * Serialises a small RGB colour profile into a byte string, with no file or library behind it. The
 * tag builders each return one complete tag body, written through the big-endian Put helpers.
 * RgbDisplayProfile lays these bodies out one after another while filling the directory that
 * points at them, and writes the header last because it opens with the total size. The result is
 * header, directory and data in that order, and the offsets in the directory count on it.
 */
#include "IccProfile.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine::Export {

namespace {

constexpr int headerSize = 128;
// The D50 white of the profile connection space.
constexpr double d50[3] = {0.9642, 1.0, 0.8249};
// The sRGB primaries adapted to D50.
constexpr double redPrimary[3] = {0.4361, 0.2225, 0.0139};
constexpr double greenPrimary[3] = {0.3851, 0.7169, 0.0971};
constexpr double bluePrimary[3] = {0.1431, 0.0606, 0.7141};
// Gamma 2.2 as an unsigned 8.8 fixed-point number.
constexpr uint16_t gamma22 = 563;

void Put32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void Put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

// Copies exactly four bytes, so a shorter signature must be padded with spaces, as in "XYZ ".
void PutSignature(std::string& out, const char* signature) { out.append(signature, 4); }

// Signed 16.16 fixed point, rounded to nearest: 0.9642 * 65536 = 63189.8 is written as 63190
// (0xF6D6).
void PutFixed(std::string& out, double value) { Put32(out, static_cast<uint32_t>(std::lround(value * 65536))); }

std::string XyzTag(const double xyz[3]) {
    std::string tag;
    PutSignature(tag, "XYZ ");
    Put32(tag, 0);
    for (int i = 0; i < 3; i++) {
        PutFixed(tag, xyz[i]);
    }
    return tag;
}

std::string CurveTag() {
    std::string tag;
    PutSignature(tag, "curv");
    Put32(tag, 0);
    // A count of one makes the single value that follows a gamma exponent instead of a sampled
    // curve.
    Put32(tag, 1);
    Put16(tag, gamma22);
    return tag;
}

std::string DescriptionTag(const std::string& text) {
    std::string tag;
    PutSignature(tag, "desc");
    Put32(tag, 0);
    // The length counts the closing zero byte: 39 for a text of 38 characters.
    Put32(tag, static_cast<uint32_t>(text.size() + 1));
    tag += text;
    tag.push_back('\0');
    Put32(tag, 0);        // Unicode language
    Put32(tag, 0);        // Unicode count
    Put16(tag, 0);        // ScriptCode code
    tag.push_back('\0');  // ScriptCode count
    tag.append(67, '\0'); // ScriptCode description
    return tag;
}

std::string TextTag(const std::string& text) {
    std::string tag;
    PutSignature(tag, "text");
    Put32(tag, 0);
    tag += text;
    tag.push_back('\0');
    return tag;
}

} // namespace

std::string CIccProfile::RgbDisplayProfile() {
    const std::vector<std::pair<const char*, std::string>> tags = {
            {"desc", DescriptionTag("RGB display, sRGB primaries, gamma 2.2")},
            {"cprt", TextTag("No copyright, use freely")},
            {"wtpt", XyzTag(d50)},
            {"rXYZ", XyzTag(redPrimary)},
            {"gXYZ", XyzTag(greenPrimary)},
            {"bXYZ", XyzTag(bluePrimary)},
            {"rTRC", CurveTag()},
            {"gTRC", CurveTag()},
            {"bTRC", CurveTag()},
    };
    std::string table;
    std::string data;
    // Offsets count from the start of the profile, past the header, the tag count and 12 bytes a
    // directory entry: 128 + 4 + 12 * 9 = 240 for the first tag.
    uint32_t offset = headerSize + 4 + 12 * static_cast<uint32_t>(tags.size());
    Put32(table, static_cast<uint32_t>(tags.size()));
    for (const auto& [signature, content] : tags) {
        PutSignature(table, signature);
        Put32(table, offset + static_cast<uint32_t>(data.size()));
        // The size leaves out the padding added below: the description is entered as 129 bytes but
        // takes up 132, so the next tag starts at 372.
        Put32(table, static_cast<uint32_t>(content.size()));
        data += content;
        while (data.size() % 4 != 0) { // tags start on four-byte boundaries
            data.push_back('\0');
        }
    }
    const uint32_t size = headerSize + static_cast<uint32_t>(table.size() + data.size());
    std::string header;
    Put32(header, size);
    Put32(header, 0);          // preferred module
    Put32(header, 0x02100000); // version 2.1
    PutSignature(header, "mntr");
    PutSignature(header, "RGB ");
    PutSignature(header, "XYZ ");
    header.append(12, '\0'); // date
    PutSignature(header, "acsp");
    header.append(24, '\0'); // platform, flags, manufacturer, model, attributes
    Put32(header, 0);        // rendering intent: perceptual
    for (double value : d50) {
        PutFixed(header, value);
    }
    // The fields so far take 80 bytes; zeros fill the other 48. Fields added above must keep the
    // header within headerSize, or this unsigned subtraction wraps.
    header.append(headerSize - header.size(), '\0'); // creator, id, reserved
    return header + table + data;
}

} // namespace Engine::Export
