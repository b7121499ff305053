/*
 * Builds the booklet pane cycle from the pane's identity and gives its fixed size, 500 wide by 100
 * high.
 */
#include "FoldanaPDE.h"

namespace {
const unsigned long kFoldanaPaneWidth = 500;
const unsigned long kFoldanaPaneHeight = 100;
}  // namespace

FoldanaPDE::FoldanaPDE() : RangePaneCycle(PaneSetup(kFoldanaIdentity)) {}

FoldanaPDE::~FoldanaPDE() {}

void FoldanaPDE::PaneSize(unsigned long& width, unsigned long& height) {
  width = kFoldanaPaneWidth;
  height = kFoldanaPaneHeight;
}
