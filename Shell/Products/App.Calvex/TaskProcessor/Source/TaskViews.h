// The page views as the task processor drives them are the UI library's faces.
#pragma once

#include "OxbelUI/ViewFaces.h"
