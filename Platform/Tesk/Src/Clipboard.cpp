/*
 * Puts text, a bitmap and named binary formats on the clipboard, and reads text and named formats
 * back. A write gathers everything into one QMimeData and hands it over in a single step at the
 * end, so a failure on the way leaves the clipboard as it was. Named formats travel under a media
 * type built from their name, and the reader must build the same type to find them.
 */
#include "Tesk/Clipboard.h"

#include "Tesk/App.h"

#include "WindowRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <cstdint>
#include <memory>

namespace {

// The media type under which a named format travels on the clipboard.
QString FormatType(const std::u16string& name) {
    return QStringLiteral("application/x-calvex-format;value=\"%1\"").arg(Tesk::Detail::ToQString(name));
}

// Writes the low size bytes, lowest first: 54 with size 4 becomes 36 00 00 00 in hexadecimal.
void PutLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The caller must have checked that four bytes exist at the offset. Each byte is widened before
// its shift, so a high top byte does not run into an int's sign bit.
std::uint32_t ReadLittleEndian(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A packed bitmap read as a picture: it becomes a bitmap file (its file
// header names where the pixels start) for the window system's reader.
QImage PictureOfPackedBitmap(const std::vector<unsigned char>& packed) {
    constexpr size_t infoHeaderSize = 40;
    constexpr size_t fileHeaderSize = 14;
    // Checking for 40 bytes first covers the header reads below, the last of which ends at byte
    // 35.
    if (packed.size() < infoHeaderSize || ReadLittleEndian(packed, 0) < infoHeaderSize) {
        return QImage();
    }
    const std::uint32_t headerSize = ReadLittleEndian(packed, 0);
    const auto bitsPerPixel = static_cast<std::uint32_t>(packed[14] | packed[15] << 8);
    std::uint32_t colours = ReadLittleEndian(packed, 32);
    // Up to 8 bits per pixel, a colour count of zero stands for the full table: 8 bits give 256
    // entries.
    if (colours == 0 && bitsPerPixel <= 8) {
        colours = 1u << bitsPerPixel;
    }
    // The colour table, at 4 bytes an entry, lies between header and pixels. With a 40-byte header
    // and 256 colours the pixels start at 14 + 40 + 1024 = 1078.
    const size_t pixelsAt = fileHeaderSize + headerSize + 4u * colours;
    QByteArray file("BM");
    PutLittleEndian(file, static_cast<std::uint32_t>(fileHeaderSize + packed.size()), 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, static_cast<std::uint32_t>(pixelsAt), 4);
    file.append(reinterpret_cast<const char*>(packed.data()), static_cast<qsizetype>(packed.size()));
    QImage picture;
    picture.loadFromData(file, "BMP");
    return picture;
}

} // namespace

UINT RegisterClipboardFormatW(const WCHAR* name) {
    // Formats and registered messages are one table of names.
    return RegisterWindowMessageW(name);
}

namespace Tesk {

bool SetClipboardContent(const CClipboardContent& content) {
    EnsureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    auto data = std::make_unique<QMimeData>();
    bool any = false;
    if (content.HasText) {
        data->setText(Detail::ToQString(content.Text));
        any = true;
    }
    if (!content.PackedBitmap.empty()) {
        const QImage picture = PictureOfPackedBitmap(content.PackedBitmap);
        // An unreadable bitmap fails the whole call, even when text was given; nothing has reached
        // the clipboard yet.
        if (picture.isNull()) {
            return false;
        }
        data->setImageData(picture);
        any = true;
    }
    for (const auto& [name, bytes] : content.NamedFormats) {
        data->setData(FormatType(name),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        any = true;
    }
    if (!any) {
        return false;
    }
    // The clipboard owns the data from here.
    clipboard->setMimeData(data.release());
    return true;
}

std::u16string GetClipboardText() {
    EnsureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? Detail::FromQString(clipboard->text()) : std::u16string();
}

std::vector<unsigned char> GetClipboardFormat(const std::u16string& name) {
    EnsureApplication();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr) {
        return {};
    }
    // An absent format gives an empty array, so the caller cannot tell it from a format stored
    // with no bytes.
    const QByteArray bytes = data->data(FormatType(name));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

} // namespace Tesk
