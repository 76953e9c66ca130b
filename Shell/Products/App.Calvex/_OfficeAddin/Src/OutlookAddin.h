// The mail program's add-in object (the live one while it lives).
#pragma once

#include "Com/Com.h"

HRESULT CreateOutlookAddinObject(REFIID iid, void** object);
