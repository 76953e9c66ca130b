// Drawing contexts of windows, as far as the program measures text with
// them: a context has a selected font (the system font at first), and text
// extents are measured in that font.
#pragma once

#include "Tesk/WinUser.h"

using HDC = void*;
using HFONT = void*;
using HGDIOBJ = void*;

// A context of a live window of this library; null for any other handle.
// Every context is given back with ReleaseDC.
HDC GetDC(HWND window);
// 1 when the context was one of the window's and is released, 0 otherwise.
int ReleaseDC(HWND window, HDC dc);

// The font the window draws its text with (what WM_GETFONT answers); null
// for a window that is not live. Font handles stay valid for the process.
HFONT GetWindowFont(HWND window);

// Selects a font into the context and returns the font selected before;
// null (nothing changed) for an unknown context or font.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// The width and height of the first length units of text in the context's
// font. FALSE for an unknown context, a negative length or a null size.
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int length, SIZE* size);
