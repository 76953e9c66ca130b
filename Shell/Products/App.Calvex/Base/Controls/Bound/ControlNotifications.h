// The notifications through which the program's bound controls talk to their
// notification target (the main frame) and to the handler it names. Each
// record starts with an NMHDR and goes through the target's OnMsgNotify.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "OxbelUI/Scale.h"
#include "Tesk/CmdTarget.h"
#include "Tesk/Window.h"

// Codes of the program's control notifications.
constexpr UINT CTLN_GETHANDLER = 256;
constexpr UINT CTLN_SETSCALE = 259;
constexpr UINT CTLN_GETSCALES = 260;
constexpr UINT CTLN_GETLIST = 267;
constexpr UINT CTLN_SELECT = 269;
constexpr UINT CTLN_SETPAGE = 270;
constexpr UINT CTLN_GETPAGES = 271;
constexpr UINT CTLN_GETACCELNAME = 273;
constexpr UINT CTLN_GETTOOLTIP = 274;

// Which command target serves the control, and which window gets the focus
// after a choice; both filled by the answerer.
struct NMCTLGETHANDLER {
    NMHDR hdr;
    int CommandCode = -1;
    Tesk::CCmdTarget* Handler = nullptr;
    Tesk::CWindow* ActivateWindow = nullptr;
};

// The items of a controlled combo box: as many values as labels.
struct NMCTLGETLIST {
    NMHDR hdr;
    OxObj::CArray<OxObj::CUnicodeString> Labels;
    OxObj::CArray<OxObj::CUnicodeString> Values;
};

struct NMCTLSELECT {
    NMHDR hdr;
    OxObj::CUnicodeString Label;
    OxObj::CUnicodeString Value;
};

struct NMCTLSETSCALE {
    NMHDR hdr;
    OxObj::CPtr<OxbelUI::IScale> Scale;
};

struct NMCTLGETSCALES {
    NMHDR hdr;
    OxObj::CArray<OxObj::CPtr<OxbelUI::IScale>> Scales;
};

struct NMCTLSETPAGE {
    NMHDR hdr;
    int PageIndex = 0;
};

struct NMCTLGETPAGES {
    NMHDR hdr;
    int CurrentPage = -1;
    int PageCount = 0;
};

// A text the answerer fills: a command's tooltip or its accelerator's name.
struct NMCTLTEXT {
    NMHDR hdr;
    OxObj::CUnicodeString Text;
};

// Sends the record to the target (result word 0, not read); true when a
// handler of the target took it. A null target takes nothing.
bool SendControlNotify(Tesk::CCmdTarget* target, NMHDR& header);

// The handler the target names for the control (CTLN_GETHANDLER with the
// control's handle, dialog identifier and command code), or null; activate,
// when given, receives the window to activate.
Tesk::CCmdTarget* QueryControlHandler(Tesk::CCmdTarget* target, HWND control, int commandCode,
                                      Tesk::CWindow** activate = nullptr);
