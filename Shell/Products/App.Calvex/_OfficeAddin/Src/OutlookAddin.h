// The mail program's add-in object (the live one while it lives).
#pragma once

#include "Com/Com.h"
#include "OxObj/Messages.h"

// The texts of the mail commands, which the word processor's mail toolbar shows too.
extern const OxObj::CMessage MSG_CV_CAPTION_CONVERT;
extern const OxObj::CMessage MSG_CV_OUTLOOK_TOOLTIP_CONVERT;
extern const OxObj::CMessage MSG_CV_OUTLOOK_SELECT_PDF_ATTACHMENT;

HRESULT CreateOutlookAddinObject(REFIID iid, void** object);
