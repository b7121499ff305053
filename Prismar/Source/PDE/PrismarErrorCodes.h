// The color pane's numbered error codes and the keys of their localized
// texts (strings table "PrismarErr").
#pragma once

#include "CarbonCore/MacTypes.h"

enum {
  kPrismarNoErr = 0,
  kPrismarNoBundleErr = 1,
  kPrismarPPDInitErr = 2,
  kPrismarServerNameErr = 3,
  kPrismarConnErr = 4,
  kPrismarPrinterNameErr = 5,
  kPrismarNotSupportedErr = 6,
  kPrismarNIBErr = 7,
  kPrismarWindowErr = 8,
  kPrismarItemsListInitErr = 9,
  kPrismarControlNotFoundErr = 10,
  kPrismarMarlinInitErr = 11,
  kPrismarDeviceErr = 12,
  kPrismarTesselFeaturesErr = 13,
  kPrismarSesssionErr = 14,
  kPrismarInvalidItemsListErr = 15,
  kPrismarRolldownNotFoundErr = 16,
  kPrismarNoControlsErr = 17,
  kPrismarItemsNotInitialized = 18,
  kPrismarPPDErr = 19,
  kPrismarMemoryErr = 20,
  kPrismarBidiPPDErr = 21,
  kPrismarParamErr = 22,
  kPrismarHostNotFoundErr = 23,
  kPrismarServerErr = 24,
  kPrismarUserCancelErr = 1001,
  kPrismarGeneralErr = 1002
};

// The key of a code's text ("kPrismarNoErr" ...), or null for a code
// without one.
char const* PrismarErrorKey(unsigned long code);
