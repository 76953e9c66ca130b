/*
 * Gives out device contexts that measure text for a window. GetDC makes a context holding the
 * window and a font, SelectObject swaps the font, GetTextExtentPoint32W measures with it and
 * ReleaseDC ends it. Handles are plain pointers, so they are looked up among the live contexts or
 * the kept fonts before use. Kept fonts stay in their table, so a font handle outlives the context
 * and the window it came from.
 */
#include "Tesk/DeviceContext.h"

#include "Tesk/App.h"

#include "WindowRegistry.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct CDeviceContext {
    HWND Window = nullptr;
    // Points into the table of kept fonts; the context does not own it.
    const QFont* Font = nullptr;
};

// Fonts are kept once per description, so a handle names the same font for
// the life of the process.
std::mutex fontsLock;
std::map<QString, std::unique_ptr<QFont>>& Fonts() {
    static auto* fonts = new std::map<QString, std::unique_ptr<QFont>>();
    return *fonts;
}

const QFont* KeptFont(const QFont& font) {
    std::lock_guard<std::mutex> guard(fontsLock);
    std::unique_ptr<QFont>& kept = Fonts()[font.key()];
    if (!kept) {
        kept = std::make_unique<QFont>(font);
    }
    return kept.get();
}

bool IsKeptFont(const void* font) {
    std::lock_guard<std::mutex> guard(fontsLock);
    // Compares addresses without reading through the pointer, so a foreign handle is simply not
    // found.
    for (const auto& entry : Fonts()) {
        if (entry.second.get() == font) {
            return true;
        }
    }
    return false;
}

std::set<CDeviceContext*>& Contexts() {
    static auto* contexts = new std::set<CDeviceContext*>();
    return *contexts;
}

CDeviceContext* ContextOf(HDC dc) {
    auto* context = static_cast<CDeviceContext*>(dc);
    return Contexts().count(context) != 0 ? context : nullptr;
}

} // namespace

HDC GetDC(HWND window) {
    Tesk::EnsureApplication();
    if (Tesk::Detail::WidgetOf(window) == nullptr) {
        return nullptr;
    }
    auto* context = new CDeviceContext{window, KeptFont(QApplication::font())};
    Contexts().insert(context);
    return context;
}

int ReleaseDC(HWND window, HDC dc) {
    CDeviceContext* context = ContextOf(dc);
    // The window must be the one given to GetDC; otherwise the context stays live and the answer
    // is 0.
    if (context == nullptr || context->Window != window) {
        return 0;
    }
    Contexts().erase(context);
    delete context;
    return 1;
}

HFONT GetWindowFont(HWND window) {
    QWidget* widget = Tesk::Detail::WidgetOf(window);
    return widget != nullptr ? const_cast<QFont*>(KeptFont(widget->font())) : nullptr;
}

// Returns the font selected before, so the caller can select it back; an object that is not a kept
// font changes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    CDeviceContext* context = ContextOf(dc);
    if (context == nullptr || !IsKeptFont(object)) {
        return nullptr;
    }
    const QFont* previous = context->Font;
    context->Font = static_cast<const QFont*>(object);
    return const_cast<QFont*>(previous);
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int length, SIZE* size) {
    CDeviceContext* context = ContextOf(dc);
    if (context == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) {
        return FALSE;
    }
    const QFontMetrics metrics(*context->Font);
    const QString measured =
            Tesk::Detail::ToQString(std::u16string(text != nullptr ? text : u"", static_cast<size_t>(length)));
    // An empty text gives a width of 0 but still the font's full line height.
    size->cx = metrics.horizontalAdvance(measured);
    size->cy = metrics.height();
    return TRUE;
}
