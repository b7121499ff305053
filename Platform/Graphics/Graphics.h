// The drawing layer of the headless platform: QuickDraw ports and their
// recorded drawing, Core Graphics images and contexts, image importers and
// Unicode text layouts.
#pragma once

#include "Graphics/QuickDraw.h"
#include "Graphics/CoreGraphics.h"
#include "Graphics/ImageImport.h"
#include "Graphics/ATSUnicode.h"
