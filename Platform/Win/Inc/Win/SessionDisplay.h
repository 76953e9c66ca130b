// The display of the user's desktop session, kept for the user's programs
// that start without one: a print job that reaches the program through the
// printer queue comes from the print system, not from the session, and the
// window it opens must appear on the desktop the user works at.
//
// A program that shows windows notes its display (DISPLAY, WAYLAND_DISPLAY,
// XAUTHORITY, XDG_SESSION_TYPE, DBUS_SESSION_BUS_ADDRESS) in a file of the
// user's private folder "calvex-session"; a program of the same user without
// a session takes those variables over from it. Only these names are read
// back; nothing of the file is ever run.
#pragma once

namespace Win {

// Notes the display of this process's session; nothing when it has none.
void RecordSessionDisplay();

// Takes the noted display over into this process's environment; false when
// none was noted.
bool LoadSessionDisplay();

} // namespace Win
