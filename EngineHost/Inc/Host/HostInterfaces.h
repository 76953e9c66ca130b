// The whole host interface set of the layout library.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Host/Blocks.h"
#include "Host/HostNames.h"
#include "Host/Image.h"
#include "Host/ImageDocument.h"
#include "Host/ImageServices.h"
#include "Host/ImageTypes.h"
#include "Host/Layout.h"
#include "Host/PageObjects.h"
#include "Host/Params.h"
#include "Host/Progress.h"
#include "Host/Recognition.h"
#include "Host/Region.h"
#include "Host/Sessions.h"
#include "Host/Text.h"
