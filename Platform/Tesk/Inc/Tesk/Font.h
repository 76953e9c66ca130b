// Fonts of windows: a font object made from a window's font (or the
// desktop's default GUI font), changed, measured and set on windows.
#pragma once

#include "Tesk/WinUser.h"

#include <memory>
#include <string>

class QFont;

namespace Tesk {

class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont& other);
    CFont& operator=(const CFont& other);

    // The font of the window (the default GUI font when the window has none
    // of its own, or no window); false for a window that does not exist.
    bool CreateFromWindow(HWND window);
    // The desktop's default GUI font with the face name.
    void CreateDefaultGui(const std::u16string& faceName = std::u16string());
    bool IsCreated() const { return m_font != nullptr; }
    void DeleteObject();

    // Weight on the platform's scale (400 normal, 700 bold); height in pixels,
    // negative for a character height as the platform gives it.
    int GetWeight() const;
    void SetWeight(int weight);
    bool IsUnderline() const;
    void SetUnderline(bool underline);
    int GetHeight() const;
    void SetHeight(int height);
    std::u16string GetFaceName() const;

    // The size of a single line of text in this font.
    SIZE MeasureText(const std::u16string& text) const;
    // Sets the font on the window (and its children).
    void ApplyTo(HWND window) const;

    const QFont* GetQFont() const { return m_font.get(); }

private:
    std::unique_ptr<QFont> m_font;
};

} // namespace Tesk
