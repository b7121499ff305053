/*
 * Builds a hash index over the fixed color keyword table once per process and answers keyword
 * lookups from it, limited either to the expert entries or to the whole table. Exact keyword tests
 * for the pane's own options and the string keys for error codes share the same table and
 * constants.
 */
#include "ExpertColorKeywords.h"

#include <cstring>
#include <mutex>

#include "PPDXControl.h"
#include "PrismarErrorCodes.h"

// Entry 0 is never indexed or matched, since both the index build and the lookup start at 1.
char const* const gPrismarKeywords[kPrismarKeywordCount] = {
    "",
    "*ZKRGBOverride",   "*ZKColorRendDict", "*ZKSimulation",     "*ZKOutProfile",
    "*ZKRGBSep",        "*ZKSimSpeed",      "*ZKSpotColors",     "*ZKPureBlack",
    "*ZKBlkOvpStyle",   "*ZKBlkOverprint",  "*ZKPaperSim",       "*ZKBlkOvpCtrl",
    "*ZKProofProfile",  "*ZKRGBOtherGamma", "*ZKRGBOtherWtPt",   "*ZKRGBOtherPhos",
    "*ZKKOnlyGrayRGB",  "*ZKKOnlyGrayCMYK", "*ZKColorMode",      "*ZKSeparations",
    "*ZKBrightness",    "*ZKImageSmooth",   "*ZKSubstColors",    "*ZKHPBlack"};

ExpertColorKeywords::KeywordIndexRec ExpertColorKeywords::gKeywordsIndex[kPrismarKeywordCount];
bool ExpertColorKeywords::isInitialized = false;

namespace {
// The index is built on first use, which may be on the fetch worker.
std::once_flag gIndexOnce;
}  // namespace

// The hash is a plain byte sum, so "*A" gives 42 + 65 = 107. Keywords with the same bytes in
// another order collide, which is why lookup confirms every hash match with strcmp.
UInt32 ExpertColorKeywords::hashFunction(char const* keyword) {
  UInt32 total = 0;
  if (!keyword) return 0;
  for (char const* p = keyword; *p; ++p) total += static_cast<UInt32>(static_cast<SInt8>(*p));
  return total;
}

void ExpertColorKeywords::initializePrismar() {
  // call_once makes a first use from the worker and one from the main thread wait for a single
  // build, instead of filling the index twice at once.
  std::call_once(gIndexOnce, [] {
    for (int i = 0; i < kPrismarKeywordCount; ++i) {
      gKeywordsIndex[i].hash = 0;
      gKeywordsIndex[i].index = 0;
    }
    for (int i = 1; i < kPrismarKeywordCount; ++i) {
      // Skipped entries keep index 0, which lookup's index != 0 test rejects.
      if (!gPrismarKeywords[i][0]) continue;
      gKeywordsIndex[i].hash = hashFunction(gPrismarKeywords[i]);
      gKeywordsIndex[i].index = static_cast<UInt16>(i);
    }
    isInitialized = true;
  });
}

SInt32 ExpertColorKeywords::lookup(char const* keyword, SInt32 limit) {
  initializePrismar();
  if (!keyword) return -1;
  UInt32 hash = hashFunction(keyword);
  // This is a linear scan, not a hashed probe. The limit cuts it off, so with 18 a keyword at
  // entry 19 or later is never found and -1 results.
  for (SInt32 i = 1; i <= limit && i < kPrismarKeywordCount; ++i) {
    if (gKeywordsIndex[i].hash == hash && gKeywordsIndex[i].index != 0 &&
        std::strcmp(keyword, gPrismarKeywords[gKeywordsIndex[i].index]) == 0)
      return gKeywordsIndex[i].index;
  }
  return -1;
}

SInt32 ExpertColorKeywords::getPrismarKeywordIdx(char const* keyword) {
  return lookup(keyword, kPrismarKeywordLimit);
}

SInt32 ExpertColorKeywords::findPrismarKeywordIdx(char const* keyword) {
  return lookup(keyword, kPrismarExpertKeywordLimit);
}

namespace {
bool KeywordIs(PPDXControl& control, int index) {
  char const* keyword = control.Keyword();
  // A control without a keyword never matches.
  return keyword && std::strcmp(keyword, gPrismarKeywords[index]) == 0;
}
}  // namespace

bool ZKIProperties::isColorMode(PPDXControl& c) { return KeywordIs(c, kPrismarColorModeIdx); }
bool ZKIProperties::isColorSeparation(PPDXControl& c) { return KeywordIs(c, kPrismarSeparationsIdx); }
bool ZKIProperties::isBrightness(PPDXControl& c) { return KeywordIs(c, kPrismarBrightnessIdx); }
bool ZKIProperties::isImageSmoothing(PPDXControl& c) { return KeywordIs(c, kPrismarImageSmoothIdx); }
bool ZKIProperties::isColorSubst(PPDXControl& c) { return KeywordIs(c, kPrismarSubstColorsIdx); }

char const* PrismarErrorKey(unsigned long code) {
  static char const* const kKeys[] = {
      "kPrismarNoErr",           "kPrismarNoBundleErr",          "kPrismarPPDInitErr",
      "kPrismarServerNameErr",   "kPrismarConnErr",              "kPrismarPrinterNameErr",
      "kPrismarNotSupportedErr", "kPrismarNIBErr",               "kPrismarWindowErr",
      "kPrismarItemsListInitErr", "kPrismarControlNotFoundErr",  "kPrismarMarlinInitErr",
      "kPrismarDeviceErr",       "kPrismarTesselFeaturesErr",    "kPrismarSesssionErr",
      "kPrismarInvalidItemsListErr", "kPrismarRolldownNotFoundErr", "kPrismarNoControlsErr",
      "kPrismarItemsNotInitialized", "kPrismarPPDErr",           "kPrismarMemoryErr",
      "kPrismarBidiPPDErr",      "kPrismarParamErr",             "kPrismarHostNotFoundErr",
      "kPrismarServerErr"};
  // Codes 0 to 24 map to kKeys by position, so the array order must follow the codes. Only two
  // further codes have keys, and any other code yields null.
  if (code < sizeof(kKeys) / sizeof(kKeys[0])) return kKeys[code];
  if (code == kPrismarUserCancelErr) return "kPrismarUserCancelErr";
  if (code == kPrismarGeneralErr) return "kPrismarGeneralErr";
  return nullptr;
}
