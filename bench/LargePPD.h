// Generator of a large PPD with the maker's extension keywords, for the
// benchmarks: property pages with their scroll panes, roll-downs and plain
// groups, thousands of popup options, booleans, ranges, job notes in both
// forms, special options, installable options, shortcuts, constraints and
// requirements, and Adobe blocks that the maker's panes do not handle. It is
// also a valid Adobe PPD for any other reader.
#pragma once

#include <string>

struct LargePPDShape {
  int pages = 8;               // property pages, each with one scroll pane
  int rollDownsPerPage = 12;   // roll-downs in each scroll pane
  int popupsPerRollDown = 6;   // PickOne (every fifth PickMany) popups
  int optionsPerPopup = 8;
  int booleansPerRollDown = 3;
  int rangesPerRollDown = 2;   // every third one a *%ZKIUnitRange
  int plainGroups = 6;         // groups no control uses
  int groupedNotes = 40;       // job notes in the notes roll-down
  int singleLineNotes = 20;
  int specialOptions = 20;
  int installables = 16;       // booleans of the InstallableOptions group
  int wideMenuOptions = 120;   // one popup of more than 100 options
  int adobeBlocks = 60;        // *OpenUI blocks without *%ZKIFlags
  int shortcuts = 24;
  int constraints = 1500;      // *UIConstraints and *%ZKIUIConstraints lines
  int requires = 200;          // *%ZKIUIRequires lines
};

// The second shape the benchmarks measure: many menus with many options
// and few other controls (a handful of notes, special and installable
// options, some constraints), so that no single shape is tuned for.
LargePPDShape MenuHeavyShape(int popups, int optionsPerPopup);

// What a generated file holds.
struct LargePPDCounts {
  int controls = 0;        // controls the maker's parser makes
  int popupOptions = 0;    // options of the maker's popups
  int adobeOptions = 0;    // options of blocks the maker's parser skips
  int constraintLines = 0;
  int layoutElements = 0;  // pages, scroll panes, roll-downs and groups
};

// The *PCFileName value of every generated file.
const char* LargePPDFileName();

// The file's text; counts (when given) receives what it holds.
std::string GenerateLargePPD(const LargePPDShape& shape, LargePPDCounts* counts = nullptr);
