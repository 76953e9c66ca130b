/*
 * Maps window handles to records of the Qt widgets behind them, in one table shared by the whole
 * program. Registration stores the record and writes the handle into a property of the widget, so
 * lookups work in both directions. Records hold a QPointer that turns null when Qt destroys the
 * widget, and lookups drop such records as they meet them. The rest converts text between UTF-16
 * strings and QString and holds back exceptions thrown inside callbacks until the caller asks for
 * them.
 */
#include "WindowRegistry.h"

#include "Tesk/App.h"
#include "Tesk/QtAccess.h"

#include <map>
#include <vector>

namespace Tesk::Detail {

namespace {

const char* const HandleProperty = "teskHandle";

std::map<HWND, CWindowRecord>& Records() {
    static std::map<HWND, CWindowRecord> records;
    return records;
}

std::uintptr_t& LastHandle() {
    // Handles start high and are a multiple of 4, so they never look like
    // small integers or control identifiers.
    static std::uintptr_t last = 0x10000;
    return last;
}

std::exception_ptr& DeferredException() {
    static std::exception_ptr deferred;
    return deferred;
}

// A widget counts as inside itself, because the walk starts at the widget and not at its parent.
bool IsInside(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

// The counter moves first, so the first handle is 0x10004. The widget given here replaces whatever
// the passed record held in its Widget field.
HWND RegisterWindow(QWidget* widget, const CWindowRecord& record) {
    LastHandle() += 4;
    HWND handle = reinterpret_cast<HWND>(LastHandle());
    CWindowRecord& stored = Records()[handle];
    stored = record;
    stored.Widget = widget;
    widget->setProperty(HandleProperty, QVariant::fromValue<qulonglong>(LastHandle()));
    return handle;
}

// The returned pointer stays valid while other windows are registered, since map nodes don't move,
// but not after this record is erased. The lookup can itself erase a dead record, so take care
// when calling it while iterating over the table.
CWindowRecord* FindWindowRecord(HWND window) {
    if (window == nullptr) {
        return nullptr;
    }
    auto found = Records().find(window);
    if (found == Records().end()) {
        return nullptr;
    }
    if (found->second.Widget.isNull()) {
        Records().erase(found);
        return nullptr;
    }
    return &found->second;
}

QWidget* WidgetOf(HWND window) {
    CWindowRecord* record = FindWindowRecord(window);
    return record != nullptr ? record->Widget.data() : nullptr;
}

// A handle found in the property counts only if its record is still live. With ancestors false the
// loop ends after the widget itself.
HWND HandleOf(const QWidget* widget, bool ancestors) {
    for (const QWidget* w = widget; w != nullptr; w = ancestors ? w->parentWidget() : nullptr) {
        QVariant value = w->property(HandleProperty);
        if (value.isValid()) {
            HWND handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value.toULongLong()));
            if (FindWindowRecord(handle) != nullptr) {
                return handle;
            }
        }
    }
    return nullptr;
}

void UnregisterWindowTree(HWND window, const std::function<void(HWND, CWindowRecord&)>& each) {
    CWindowRecord* root = FindWindowRecord(window);
    if (root == nullptr) {
        return;
    }
    QWidget* rootWidget = root->Widget.data();
    // The window itself first, then the windows inside it, as the platform
    // sends WM_DESTROY to a parent before its children.
    std::vector<HWND> doomed{window};
    for (auto& [handle, record] : Records()) {
        if (handle != window && !record.Widget.isNull() && IsInside(record.Widget.data(), rootWidget)) {
            doomed.push_back(handle);
        }
    }
    for (HWND handle : doomed) {
        // An earlier callback may have removed this window already, so each handle is looked up
        // afresh.
        auto found = Records().find(handle);
        if (found == Records().end()) {
            continue;
        }
        each(handle, found->second);
        KillWindowTimers(handle);
        // Erasing by key does nothing if the callback has already removed the record; an iterator
        // would be invalid by then.
        Records().erase(handle);
    }
}

// The walk goes in handle order and stops when the callback returns false. The callback must not
// erase the record it is given, as the loop still has to step on from it.
void ForEachWindow(const std::function<bool(HWND, CWindowRecord&)>& each) {
    ForgetDeadWindows();
    for (auto& [handle, record] : Records()) {
        if (!each(handle, record)) {
            return;
        }
    }
}

void ForgetDeadWindows() {
    for (auto it = Records().begin(); it != Records().end();) {
        it = it->second.Widget.isNull() ? Records().erase(it) : std::next(it);
    }
}

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

QString DisplayText(const std::u16string& text, bool keepMnemonic) {
    if (keepMnemonic) {
        return ToQString(text);
    }
    std::u16string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and is kept. "A&&B &C&" becomes "A&B C&".
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i; // "&&" shows one ampersand, "&x" shows x
        }
        shown.push_back(text[i]);
    }
    return ToQString(shown);
}

void CallGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        // The filter runs inside the catch block, so the exception is still the current one while
        // it decides.
        TExceptionFilter filter = GetExceptionFilter();
        if (filter != nullptr && filter()) {
            return;
        }
        // Only the first failure is kept until it is rethrown; later ones are dropped.
        if (!DeferredException()) {
            DeferredException() = std::current_exception();
        }
    }
}

void RethrowDeferredException() {
    if (DeferredException()) {
        std::exception_ptr failure = DeferredException();
        // Cleared before the throw, so that the same failure is raised once and the slot is free
        // for the next.
        DeferredException() = nullptr;
        std::rethrow_exception(failure);
    }
}

} // namespace Tesk::Detail

namespace Tesk {

QWidget* GetWidget(HWND window) { return Detail::WidgetOf(window); }

HWND GetHandle(const QWidget* widget) { return Detail::HandleOf(widget); }

HWND RegisterWidget(QWidget* widget, CWindow* object, int id, const WCHAR* className) {
    if (widget == nullptr) {
        return nullptr;
    }
    Detail::CWindowRecord record;
    record.Object = object;
    record.Id = id;
    record.ClassName = className != nullptr ? className : u"";
    // isVisibleTo asks whether the widget would show if its parent did, so a child of a parent not
    // yet shown still gets WS_VISIBLE.
    record.Style = WS_CHILD | (widget->isVisibleTo(widget->parentWidget()) ? WS_VISIBLE : 0);
    return Detail::RegisterWindow(widget, record);
}

} // namespace Tesk
