/*
 * Wraps a Qt font in a class with Windows-style values such as a signed height. An object starts
 * without a font until CreateFromWindow or CreateDefaultGui gives it one; till then the getters
 * return defaults and the setters do nothing. After that the font can be changed, measured with
 * and put on a window by ApplyTo.
 */
#include "Tesk/Font.h"

#include "Tesk/App.h"

#include "WindowRegistry.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <QWidget>

namespace Tesk {

CFont::CFont() = default;

CFont::~CFont() = default;

void CFont::DeleteObject() { m_font.reset(); }

// Copies the font itself, so changing one object leaves the other as it was.
CFont::CFont(const CFont& other) : m_font(other.m_font ? std::make_unique<QFont>(*other.m_font) : nullptr) {}

CFont& CFont::operator=(const CFont& other) {
    if (this != &other) {
        m_font = other.m_font ? std::make_unique<QFont>(*other.m_font) : nullptr;
    }
    return *this;
}

bool CFont::CreateFromWindow(HWND window) {
    EnsureApplication();
    if (window == nullptr) {
        m_font = std::make_unique<QFont>(QApplication::font());
        return true;
    }
    QWidget* widget = Detail::WidgetOf(window);
    // An unknown window leaves the font held so far untouched.
    if (widget == nullptr) {
        return false;
    }
    m_font = std::make_unique<QFont>(widget->font());
    return true;
}

void CFont::CreateDefaultGui(const std::u16string& faceName) {
    EnsureApplication();
    m_font = std::make_unique<QFont>(QApplication::font());
    // The platform's logical dialog faces name the desktop's own face.
    (void)faceName;
}

int CFont::GetWeight() const { return m_font ? m_font->weight() : 400; }

void CFont::SetWeight(int weight) {
    if (m_font) {
        // Qt takes weights from 1 to 1000, so 0 becomes 1 here.
        m_font->setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    }
}

bool CFont::IsUnderline() const { return m_font && m_font->underline(); }

void CFont::SetUnderline(bool underline) {
    if (m_font) {
        m_font->setUnderline(underline);
    }
}

// QFontInfo resolves a size given in points to pixels; the minus sign marks a character height by
// the Windows convention, so 16 pixels read as -16.
int CFont::GetHeight() const { return m_font ? -QFontInfo(*m_font).pixelSize() : 0; }

void CFont::SetHeight(int height) {
    if (m_font && height != 0) {
        // The sign is dropped, so -16 and 16 both set 16 pixels.
        m_font->setPixelSize(std::abs(height));
    }
}

std::u16string CFont::GetFaceName() const { return m_font ? Detail::FromQString(m_font->family()) : u""; }

SIZE CFont::MeasureText(const std::u16string& text) const {
    EnsureApplication();
    const QFontMetrics metrics(m_font ? *m_font : QApplication::font());
    return SIZE{metrics.horizontalAdvance(Detail::ToQString(text)), metrics.height()};
}

void CFont::ApplyTo(HWND window) const {
    if (QWidget* widget = Detail::WidgetOf(window); widget != nullptr && m_font) {
        widget->setFont(*m_font);
    }
}

} // namespace Tesk
