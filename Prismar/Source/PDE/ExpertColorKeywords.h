// The fixed table of the color keywords: which PPD options are expert
// options (entries 1 to 18), which are the pane's own (19 to 23), and the
// index of each. The lookup index is built once per process, on first use.
#pragma once

#include "CarbonCore/MacTypes.h"

class PPDXControl;

enum {
  kPrismarKeywordCount = 25,     // entries 0 (empty) to 24
  kPrismarExpertKeywordLimit = 18,
  kPrismarKeywordLimit = 24,
  // Indexes of the table.
  kPrismarRGBOverrideIdx = 1,
  kPrismarColorRendDictIdx = 2,
  kPrismarSimulationIdx = 3,
  kPrismarOutProfileIdx = 4,
  kPrismarRGBOtherGammaIdx = 14,
  kPrismarRGBOtherWtPtIdx = 15,
  kPrismarRGBOtherPhosIdx = 16,
  kPrismarColorModeIdx = 19,
  kPrismarSeparationsIdx = 20,
  kPrismarBrightnessIdx = 21,
  kPrismarImageSmoothIdx = 22,
  kPrismarSubstColorsIdx = 23,
  kPrismarHPBlackIdx = 24
};

extern char const* const gPrismarKeywords[kPrismarKeywordCount];

class ExpertColorKeywords {
 public:
  struct KeywordIndexRec {
    UInt32 hash;
    UInt16 index;
  };

  // Sum of the keyword's bytes as signed 8-bit values, in an unsigned 32-bit
  // total; 0 for null.
  static UInt32 hashFunction(char const* keyword);
  // Builds the index (once).
  static void initializePrismar();
  // 1 to 24, or -1.
  static SInt32 getPrismarKeywordIdx(char const* keyword);
  // 1 to 18 (expert options only), or -1.
  static SInt32 findPrismarKeywordIdx(char const* keyword);
  static bool isPrismarKeyword(char const* keyword) { return findPrismarKeywordIdx(keyword) > 0; }

  static KeywordIndexRec gKeywordsIndex[kPrismarKeywordCount];
  static bool isInitialized;

 private:
  static SInt32 lookup(char const* keyword, SInt32 limit);
};

// Exact keyword tests of the pane's own options (table entries 19 to 23).
class ZKIProperties {
 public:
  static bool isColorMode(PPDXControl& control);
  static bool isColorSeparation(PPDXControl& control);
  static bool isBrightness(PPDXControl& control);
  static bool isImageSmoothing(PPDXControl& control);
  static bool isColorSubst(PPDXControl& control);
};
