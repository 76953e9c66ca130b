// Everything of the COM layer.
#pragma once

#include "Com/BStr.h"
#include "Com/ComPtr.h"
#include "Com/ConnectionPoint.h"
#include "Com/Dispatch.h"
#include "Com/DispatchImpl.h"
#include "Com/ErrorInfo.h"
#include "Com/Guid.h"
#include "Com/HResults.h"
#include "Com/Registration.h"
#include "Com/RunningObjects.h"
#include "Com/Runtime.h"
#include "Com/SafeArray.h"
#include "Com/Unknown.h"
#include "Com/Variant.h"
