#include "FoldanaPDE.h"

#include "FoldanaIdentity.h"

namespace {
const unsigned long kFoldanaPaneWidth = 500;
const unsigned long kFoldanaPaneHeight = 100;
}  // namespace

FoldanaPDE::FoldanaPDE() : RangePaneCycle(kFoldanaNibName, true) {}

FoldanaPDE::~FoldanaPDE() {}

void FoldanaPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kFoldanaPaneWidth;
  height = kFoldanaPaneHeight;
}
