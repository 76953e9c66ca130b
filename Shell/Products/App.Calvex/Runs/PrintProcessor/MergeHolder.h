// Joining PDF files, turning a page of a PDF file and checking the passwords
// of the PDF files a merge or an append uses.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/UnicodeString.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Tesk/WinUser.h"

// All pages of the request's PDF source behind the pages of its target
// (OutputPath), with the request's security, written to the target. With
// Append off the target starts empty, whatever the file holds. False with
// the error's text when it stopped; the target is then as it was.
bool JoinPdfIntoTarget(const CPrintRequest& request, OxObj::CUnicodeString& errorText);

// Turns the page (from 0) of the file by a quarter turn and writes the file
// back (through a temporary file: a stop meanwhile leaves the file whole).
// False, with the reason in the trace log, when the page's angle is no
// multiple of 90 or anything failed.
bool RotatePdfPageInPlace(const OxObj::CUnicodeString& path, const OxObj::CString& password, int page, bool clockwise);

// Whether the file may join a merge list: true with its password in password.
// A damaged file is shown as a warning and gives false, as does a user who
// gave up the password question.
bool CheckMergeSourcePassword(const OxObj::CUnicodeString& path, HWND parent, OxObj::CString& password);

// 0 when the file can be an append target, 1 when the user gave up its
// password question, 2 when it cannot be read.
int CheckAppendTargetPassword(const OxObj::CUnicodeString& path, HWND parent);
