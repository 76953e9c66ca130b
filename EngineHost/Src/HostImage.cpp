#include "HostImage.h"

#include <cstring>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "PageInkCut.h"

namespace EngineHost {

using Image::CGrayColor;
using Image::CRGBColor;
using Image::CRLEPair;

namespace {

// Rows handed out and not yet released, with their use counts. A row given
// back for the last time keeps its entry, room and all, for the next row
// taken: a page is read a row at a time, each taken and released in turn, and
// the next one needs no allocation. A fresh row holds what its last user left.
template <class Row>
class CHeldRows {
public:
    Row& Take(int y, bool& fresh) {
        auto found = rows.find(y);
        if (found == rows.end()) {
            if (spare.empty()) {
                found = rows.emplace(y, CEntry()).first;
            } else {
                spare.key() = y;
                found = rows.insert(std::move(spare)).position;
            }
        }
        fresh = found->second.count++ == 0;
        return found->second.row;
    }
    void Release(int y) {
        auto found = rows.find(y);
        if (found == rows.end()) {
            OX_INTERNAL_ERROR(); // a row given back that was not taken
        }
        if (--found->second.count == 0) {
            spare = rows.extract(found);
        }
    }
    bool IsHeld(int y) const { return rows.count(y) != 0; }

private:
    struct CEntry {
        Row row;
        int count = 0;
    };
    std::map<int, CEntry> rows;
    typename std::map<int, CEntry>::node_type spare;
};

// The current pixels of a slot, as the readers and writers see them.
class CPixels {
public:
    explicit CPixels(std::shared_ptr<CPixelSlot> slot) : slot(std::move(slot)) {}
    CImageBuffer* operator->() const { return slot->buffer.get(); }
    CImageBuffer& operator*() const { return *slot->buffer; }
    CPixelSlot& Slot() const { return *slot; }

private:
    std::shared_ptr<CPixelSlot> slot;
};

void CheckRow(const CImageBuffer& buffer, int y) {
    if (y < 0 || y >= buffer.Height()) {
        OX_INTERNAL_ERROR();
    }
}

class CRLEReader : public Image::IRLEImageReader {
public:
    explicit CRLEReader(CPixels buffer) : buffer(std::move(buffer)) {}
    const CRLEPair* GetRow(int y) override {
        CheckRow(*buffer, y);
        bool fresh = false;
        std::vector<CRLEPair>& runs = held.Take(y, fresh);
        if (fresh) {
            buffer->GetRuns(y, runs);
        }
        return runs.data();
    }
    void ReleaseRow(int y) override { held.Release(y); }

private:
    CPixels buffer;
    CHeldRows<std::vector<CRLEPair>> held;
};

template <class Interface, class Pixel>
class CPixelReader : public Interface {
public:
    explicit CPixelReader(CPixels buffer) : buffer(std::move(buffer)) {}
    const Pixel* GetRow(int y) override {
        CheckRow(*buffer, y);
        bool fresh = false;
        held.Take(y, fresh);
        return reinterpret_cast<const Pixel*>(buffer->Row(y));
    }
    void ReleaseRow(int y) override { held.Release(y); }

private:
    CPixels buffer;
    CHeldRows<int> held;
};

class CRLEWriter : public Image::IRLEImageWriter {
public:
    explicit CRLEWriter(CPixels buffer) : buffer(std::move(buffer)) { this->buffer.Slot().writers++; }
    ~CRLEWriter() override { buffer.Slot().writers--; }
    CRLEPair* GetRow(int y) override {
        CheckRow(*buffer, y);
        bool fresh = false;
        std::vector<CRLEPair>& row = held.Take(y, fresh);
        if (fresh) {
            row.assign(GetRowCapacity(), Image::RLETerminator);
        }
        return row.data();
    }
    int GetRowCapacity() const override { return buffer->Width() / 2 + 2; }
    void CommitRow(int y, const CRLEPair* end) override {
        bool fresh = false;
        std::vector<CRLEPair>& row = held.Take(y, fresh);
        held.Release(y);
        if (fresh || end < row.data() || end > row.data() + row.size()) {
            OX_INTERNAL_ERROR(); // commit of a row not taken, or past its buffer
        }
        buffer->SetRuns(y, row.data(), static_cast<int>(end - row.data()));
        buffer->MarkChanged();
    }
    void ReleaseRow(int y) override { held.Release(y); }

private:
    CPixels buffer;
    CHeldRows<std::vector<CRLEPair>> held;
};

// Grey and colour rows are written in place; CommitRow only checks the row
// was taken.
template <class Interface, class Pixel>
class CPixelWriter : public Interface {
public:
    explicit CPixelWriter(CPixels buffer) : buffer(std::move(buffer)) { this->buffer.Slot().writers++; }
    ~CPixelWriter() override { buffer.Slot().writers--; }
    Pixel* GetRow(int y) override {
        CheckRow(*buffer, y);
        bool fresh = false;
        held.Take(y, fresh);
        buffer->MarkChanged(); // the row is written in place
        return reinterpret_cast<Pixel*>(buffer->Row(y));
    }
    void CommitRow(int y) override {
        if (!held.IsHeld(y)) {
            OX_INTERNAL_ERROR();
        }
    }
    void ReleaseRow(int y) override { held.Release(y); }

private:
    CPixels buffer;
    CHeldRows<int> held;
};

} // namespace

void CHostImage::Unshare() {
    if (slot->buffer.use_count() > 1) {
        // The image may outlive the call that writes it: its pixels are made
        // under the process's own manager, as its information is.
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        slot->retired.push_back(slot->buffer);
        slot->buffer = std::make_shared<CImageBuffer>(*slot->buffer);
    }
}

Image::IImageInfo* CHostImage::GetInfo() {
    // Asked for very often: the lock is taken only to make it.
    if (Image::IImageInfo* made = infoMade.load(std::memory_order_acquire)) {
        return made;
    }
    const std::lock_guard<std::mutex> guard(infoLock);
    if (info.IsNull()) {
        // The image keeps its information for its whole life: it is made under
        // the process's own manager, not under a caller's call-long heap.
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        const CImageBuffer& buffer = Buffer();
        info = new CImageInfo(buffer.ColorKind(), buffer.Width(), buffer.Height(), buffer.XResolution(),
                              buffer.YResolution());
    }
    infoMade.store(info.Get(), std::memory_order_release);
    return info.Get();
}

void CHostImage::ForgetInfo() {
    const std::lock_guard<std::mutex> guard(infoLock);
    infoMade.store(nullptr, std::memory_order_release);
    info.Release();
}

OxObj::CPtr<Image::IImageReader> CHostImage::GetReader() {
    const CPixels buffer(slot);
    switch (buffer->ColorKind()) {
    case Image::CK_BlackWhite:
        return OxObj::CPtr<Image::IImageReader>(new CRLEReader(buffer));
    case Image::CK_Gray:
        return OxObj::CPtr<Image::IImageReader>(new CPixelReader<Image::IGrayImageReader, CGrayColor>(buffer));
    default:
        return OxObj::CPtr<Image::IImageReader>(new CPixelReader<Image::IRGBImageReader, CRGBColor>(buffer));
    }
}

OxObj::CPtr<Image::IImageWriter> CHostImage::GetWriter() {
    ForgetInfo();
    Unshare();
    const CPixels buffer(slot);
    switch (buffer->ColorKind()) {
    case Image::CK_BlackWhite:
        return OxObj::CPtr<Image::IImageWriter>(new CRLEWriter(buffer));
    case Image::CK_Gray:
        return OxObj::CPtr<Image::IImageWriter>(new CPixelWriter<Image::IGrayImageWriter, CGrayColor>(buffer));
    default:
        return OxObj::CPtr<Image::IImageWriter>(new CPixelWriter<Image::IRGBImageWriter, CRGBColor>(buffer));
    }
}

void CHostImage::SetResolution(int x, int y) {
    Unshare();
    slot->buffer->SetResolution(x, y);
    blackWhite.reset(); // the conversion has the old resolution
    ForgetInfo();
}

OxObj::CPtr<Image::IImage> CHostImage::Create(CImageBuffer buffer) {
    return OxObj::CPtr<Image::IImage>(new CHostImage(std::move(buffer)));
}

OxObj::CPtr<Image::IImage> CHostImage::BlackWhite() {
    if (Buffer().ColorKind() == Image::CK_BlackWhite) {
        return CreateSharing(*this);
    }
    if (blackWhite == nullptr || blackWhiteOf.lock() != slot->buffer || blackWhiteChanges != Buffer().Changes()) {
        // Kept with the image, which may outlive the call.
        OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
        blackWhite = std::make_shared<CImageBuffer>(CPageInkCut(Buffer()).BlackWhite());
        blackWhiteOf = slot->buffer;
        blackWhiteChanges = Buffer().Changes();
    }
    auto* image = new CHostImage();
    image->slot->buffer = blackWhite;
    return OxObj::CPtr<Image::IImage>(image);
}

OxObj::CPtr<Image::IImage> CHostImage::CreateSharing(const CHostImage& source) {
    if (source.slot->writers > 0) {
        return Create(source.Buffer());
    }
    auto* image = new CHostImage();
    image->slot->buffer = source.slot->buffer;
    return OxObj::CPtr<Image::IImage>(image);
}

std::shared_ptr<const CImageBuffer> CHostImage::PixelsOf(const Image::IImage* image) {
    if (auto* host = dynamic_cast<const CHostImage*>(image)) {
        return host->slot->buffer;
    }
    return std::make_shared<const CImageBuffer>(BufferOf(image));
}

CImageBuffer CHostImage::BufferOf(const Image::IImage* image) {
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (auto* host = dynamic_cast<const CHostImage*>(image)) {
        return host->Buffer();
    }
    // Another implementation: read it through its own interface.
    auto* source = const_cast<Image::IImage*>(image);
    Image::IImageInfo* info = source->GetInfo();
    CImageBuffer result(source->GetColorKind(), info->GetWidth(), info->GetHeight(), info->GetHorizontalResolution(),
                        info->GetVerticalResolution());
    OxObj::CPtr<Image::IImageReader> reader = source->GetReader();
    for (int y = 0; y < result.Height(); y++) {
        if (auto* rle = dynamic_cast<Image::IRLEImageReader*>(reader.Get())) {
            const CRLEPair* runs = rle->GetRow(y);
            int count = 0;
            while (!runs[count].IsTerminator()) {
                count++;
            }
            result.SetRuns(y, runs, count);
        } else if (auto* gray = dynamic_cast<Image::IGrayImageReader*>(reader.Get())) {
            std::memcpy(result.Row(y), gray->GetRow(y), result.Width());
        } else if (auto* rgb = dynamic_cast<Image::IRGBImageReader*>(reader.Get())) {
            std::memcpy(result.Row(y), rgb->GetRow(y), static_cast<size_t>(result.Width()) * 3);
        } else {
            OX_INTERNAL_ERROR_AT("Errors.h", 128);
        }
        reader->ReleaseRow(y);
    }
    return result;
}

} // namespace EngineHost
