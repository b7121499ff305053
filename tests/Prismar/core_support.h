// Test PPDs of the color pane's data side: the color layout (property page
// ZKPPTovakPrint, scroll pane, roll-down TPPrismar) and options in it.
#pragma once

#include <string>
#include <vector>

#include "zki_pane_test_support.h"

namespace prismar_core_test {

using namespace zki_test;

// Builds the PPD header and the color layout. The page ZKPPTovakPrint holds group ColorOptions,
// and the given group is rolled down under ColorOptions. Callers pass another group name to build
// a PPD whose options sit outside TPPrismar.
inline std::string ColorHead(const std::string& group = "TPPrismar", bool withScrollPane = true) {
  std::string t =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZKPRISMA.PPD\"\n*ModelName: \"ZKI Prismar Test\"\n"
      "*%ZKIPropPage ZKPPTovakPrint/Color: \"True\"\n"
      "*%ZKIGroupName ColorOptions/Color Settings: \"True\"\n";
  // With withScrollPane false, ColorOptions gets no parent line, so it is not hung under the
  // property page.
  if (withScrollPane) t += "*%ZKIParent ColorOptions/ZKPPTovakPrint: \"True|Scrollpane\"\n";
  // The group name goes into both lines. For example, "TPPrismar" yields "*%ZKIGroupName
  // TPPrismar/Color" and "*%ZKIParent TPPrismar/ColorOptions: \"True|Rolldown\"".
  t += "*%ZKIGroupName " + group + "/Color: \"True\"\n*%ZKIParent " + group + "/ColorOptions: \"True|Rolldown\"\n";
  return t;
}

// A pick-one option; choices are "keyword/name" or "keyword/name=code"; the
// first is the default unless one is given.
inline std::string Popup(const std::string& keyword, const std::string& name, const std::vector<std::string>& choices,
                         const std::string& group = "TPPrismar", std::string defaultChoice = std::string()) {
  std::string t = "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group +
                  "\n*OpenUI *" + keyword + "/" + name + ": PickOne\n";
  // The default is the first choice's keyword: the text before its '/'. For example,
  // "CMYK/Standard Color" gives "CMYK".
  if (defaultChoice.empty()) defaultChoice = choices.front().substr(0, choices.front().find('/'));
  t += "*Default" + keyword + ": " + defaultChoice + "\n";
  for (const std::string& c : choices) {
    // head drops any "=code" part, and option keeps only the keyword before '/'.
    std::string head = c.substr(0, c.find('='));
    std::string option = head.substr(0, head.find('/'));
    // Without '=', the code is built from the keyword and option. For example, "Lighter/Lighter"
    // under ZKBrightness gives "<</ZKBrightness (Lighter)>> setpagedevice". With '=', the code is
    // everything after the first '='.
    std::string code = c.find('=') == std::string::npos ? "<</" + keyword + " (" + option + ")>> setpagedevice"
                                                        : c.substr(c.find('=') + 1);
    t += "*" + keyword + " " + head + ": \"" + code + "\"\n";
  }
  return t + "*CloseUI: *" + keyword + "\n";
}

// The default is always False. True/On and False/Off send the keyword as a PostScript boolean
// through setpagedevice.
inline std::string BooleanOption(const std::string& keyword, const std::string& name, const std::string& group = "TPPrismar") {
  return "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*OpenUI *" +
         keyword + "/" + name + ": Boolean\n*Default" + keyword + ": False\n*" + keyword +
         " True/On: \"<</" + keyword + " true>> setpagedevice\"\n*" + keyword + " False/Off: \"<</" + keyword +
         " false>> setpagedevice\"\n*CloseUI: *" + keyword + "\n";
}

inline std::string ColorMode(const std::vector<std::string>& choices = {"CMYK/Standard Color", "GRAY/Grayscale",
                                                                         "Expert/Expert Color"}) {
  // Always lands in group TPPrismar. The default is the first choice's keyword, which is CMYK for
  // the default list.
  return Popup("ZKColorMode", "Print Mode", choices);
}

// The usual color pane PPD: the color mode, pane options (popups and
// booleans interleaved) and expert options.
inline std::string StandardPPD() {
  // Every piece ends in a newline, so the concatenation is one PPD text with the options in this
  // order. None passes a group, so each option joins TPPrismar.
  return ColorHead() + ColorMode() + BooleanOption("ZKSeparations", "Combine Separations") +
         Popup("ZKBrightness", "Brightness", {"Normal/Normal", "Lighter/Lighter"}) +
         BooleanOption("ZKCompOverprint", "Composite Overprint") +
         Popup("ZKImageSmooth", "Image Smoothing", {"Off/Off", "On/On"}) +
         Popup("ZKRGBOverride", "RGB Source", {"SRGB/sRGB", "ADOBE/Adobe RGB", "OTHER/Other"}) +
         Popup("ZKSimulation", "CMYK Simulation", {"SWOP/SWOP Coated", "NONE/None", "EURO/Euroscale"}) +
         Popup("ZKSimSpeed", "Simulation Method", {"FAST/Quick", "BETR/Full Source"}) +
         Popup("ZKOutProfile", "Output Profile", {"DEFAULT_MEDIA/Media Default", "ZKOutProfileDEF/Server Default",
                                                   "PROF1/Profile 1"});
}

}  // namespace prismar_core_test
