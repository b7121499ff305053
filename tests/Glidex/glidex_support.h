// Helpers of the image-shift pane tests: PPD texts with the image-shift
// options and the built bundle; the rest comes from the shared helpers.
#pragma once

#include <string>

#include "zki_pane_test_support.h"

namespace glidex_test {

using namespace zki_test;

// What the image-shift part of a test PPD holds.
struct GlidexPPDOptions {
  std::string group = "TPGlidex";       // group of the four range options
  bool rollDown = true;                 // the group is a roll-down
  bool flag = true;                     // *ZKImageFlag
  std::string flagDefault = "True";
  bool align = true;                    // *ZKImageAlign
  bool unit = true;                     // *ZKImageUnit
  std::string unitDefault = "Points";
  std::string range = "-3600;3600;1;0"; // minimum;maximum;step;default, 1/100 point
  bool ranges = true;                   // the four range options
  std::string extra;                    // more lines before the options
};

inline std::string GlidexPPDText(const GlidexPPDOptions& o) {
  std::string g = o.group;
  std::string t =
      "*PPD-Adobe: \"4.3\"\n"
      "*FormatVersion: \"4.3\"\n"
      "*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n"
      "*PCFileName: \"ZKGLIDEX.PPD\"\n"
      "*ModelName: \"ZKI Glidex Test\"\n"
      "*%ZKIPropPage Job/Job: \"True\"\n"
      "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
      "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
      "*%ZKIGroupName " + g + "/Image Shift: \"True\"\n";
  if (o.rollDown) t += "*%ZKIParent " + g + "/JobOptions: \"True|Rolldown\"\n";
  t += o.extra;
  if (o.flag)
    t += "*%ZKIFlags *ZKImageFlag: \"Command\"\n*%ZKIGroup *ZKImageFlag: " + g +
         "\n*OpenUI *ZKImageFlag/Shift Image: Boolean\n*DefaultZKImageFlag: " + o.flagDefault +
         "\n*ZKImageFlag True/On: \"<</ZKImageShift true>> setpagedevice\"\n"
         "*ZKImageFlag False/Off: \"<</ZKImageShift false>> setpagedevice\"\n*CloseUI: *ZKImageFlag\n";
  if (o.unit)
    t += "*%ZKIFlags *ZKImageUnit: \"Command\"\n*%ZKIGroup *ZKImageUnit: " + g +
         "\n*OpenUI *ZKImageUnit/Units: PickOne\n*DefaultZKImageUnit: " + o.unitDefault +
         "\n*ZKImageUnit MM/Millimetres: \"<</ZKImageUnit 1>> setpagedevice\"\n"
         "*ZKImageUnit Inches/Inches: \"<</ZKImageUnit 2>> setpagedevice\"\n"
         "*ZKImageUnit Points/Points: \"<</ZKImageUnit 3>> setpagedevice\"\n*CloseUI: *ZKImageUnit\n";
  if (o.align)
    t += "*%ZKIFlags *ZKImageAlign: \"Command\"\n*%ZKIGroup *ZKImageAlign: " + g +
         "\n*OpenUI *ZKImageAlign/Align: Boolean\n*DefaultZKImageAlign: False\n"
         "*ZKImageAlign True/On: \"<</ZKImageAlign true>> setpagedevice\"\n"
         "*ZKImageAlign False/Off: \"<</ZKImageAlign false>> setpagedevice\"\n*CloseUI: *ZKImageAlign\n";
  if (o.ranges) {
    for (const char* k : {"ZKImageFrontX", "ZKImageFrontY", "ZKImageBackX", "ZKImageBackY"}) {
      std::string key = k;
      t += "*%ZKIFlags *" + key + ": \"Command\"\n*%ZKIGroup *" + key + ": " + g + "\n*%ZKIRange *" + key +
           "/" + key + ": (" + o.range + ") \"<</" + key + " <*" + key + ">>> setpagedevice\"\n";
    }
  }
  return t;
}

// The built Glidex bundle, registered with the platform and made the bundle
// of the plug-in support code (for its strings, nib and pictures).
inline CFBundleRef GlidexBundle() { return PaneBundle(GLIDEX_BUNDLE_DIR); }

}  // namespace glidex_test
