#include "ImageFormatRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "OxObj/Exception.h"

namespace EngineHost {

namespace {

struct CFormatEntry {
    int format;
    TCreateImageFormat creator;
};

struct CFormatTable {
    std::mutex lock;
    std::vector<CFormatEntry> entries;
};

// Made on first use, so a library may register from its static
// initialisation whatever the order of this library's own.
CFormatTable& Formats() {
    static CFormatTable table;
    return table;
}

} // namespace

void RegisterImageFormat(int format, TCreateImageFormat creator) {
    CFormatTable& table = Formats();
    std::unique_lock<std::mutex> guard(table.lock);
    const bool known = std::any_of(table.entries.begin(), table.entries.end(),
                                   [&](const CFormatEntry& entry) { return entry.format == format; });
    if (!creator || known) {
        guard.unlock();
        OX_INTERNAL_ERROR();
        return;
    }
    table.entries.push_back({format, creator});
}

void UnregisterImageFormat(int format) {
    CFormatTable& table = Formats();
    std::unique_lock<std::mutex> guard(table.lock);
    auto found = std::find_if(table.entries.begin(), table.entries.end(),
                              [&](const CFormatEntry& entry) { return entry.format == format; });
    if (found == table.entries.end()) {
        guard.unlock();
        OX_INTERNAL_ERROR();
        return;
    }
    table.entries.erase(found);
}

int CImageFormatRegistry::GetCount() const {
    CFormatTable& table = Formats();
    std::lock_guard<std::mutex> guard(table.lock);
    return static_cast<int>(table.entries.size());
}

void CImageFormatRegistry::ReservedSlot1() {
    OX_INTERNAL_ERROR(); // a reserved slot of the format registry
}

OxObj::CPtr<Image::IImageFormat> CImageFormatRegistry::GetFormat(int format) {
    TCreateImageFormat creator = nullptr;
    {
        CFormatTable& table = Formats();
        std::lock_guard<std::mutex> guard(table.lock);
        for (const CFormatEntry& entry : table.entries) {
            if (entry.format == format) {
                creator = entry.creator;
            }
        }
    }
    // The object is made outside the lock: its constructor may ask the registry.
    return creator ? creator() : OxObj::CPtr<Image::IImageFormat>();
}

} // namespace EngineHost
