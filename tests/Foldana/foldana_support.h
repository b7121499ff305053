// Helpers of the booklet pane tests: PPD texts with booklet options and the
// built bundle with the pane's strings; the rest comes from the shared
// helpers.
#pragma once

#include <string>
#include <vector>

#include "zki_pane_test_support.h"

namespace foldana_test {

using namespace zki_test;

// The head of every test PPD: a property page with a scroll pane, and the
// paper-source roll-down the item lists read.
inline std::string PPDHead(const std::string& pcFileName = "ZKFOLDNA.PPD") {
  return "*PPD-Adobe: \"4.3\"\n"
         "*FormatVersion: \"4.3\"\n"
         "*FileVersion: \"1.0\"\n"
         "*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n"
         "*PCFileName: \"" + pcFileName + "\"\n"
         "*ModelName: \"ZKI Foldana Test\"\n"
         "*%ZKIPropPage Job/Job: \"True\"\n"
         "*%ZKIGroupName JobOptions/Job Options: \"True\"\n"
         "*%ZKIParent JobOptions/Job: \"True|Scrollpane\"\n"
         "*%ZKIGroupName TPPaperSource/Paper Source: \"True\"\n"
         "*%ZKIParent TPPaperSource/JobOptions: \"True|Rolldown\"\n"
         "*%ZKIGroupName TPBooklet/Booklet: \"True\"\n"
         "*%ZKIParent TPBooklet/JobOptions: \"True|Rolldown\"\n";
}

// A range option (minimum;maximum;step;default) in a group, with flags.
inline std::string RangeOption(const std::string& keyword, const std::string& name, const std::string& range,
                               const std::string& flags = "Command", const std::string& group = "TPBooklet") {
  return "*%ZKIFlags *" + keyword + ": \"" + flags + "\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*%ZKIRange *" +
         keyword + "/" + name + ": (" + range + ") \"<</" + keyword + " <*" + keyword + ">>> setpagedevice\"\n";
}

// A pick-one option with "keyword/name" choices; the first is the default
// unless one is given.
inline std::string PopupOption(const std::string& keyword, const std::string& name,
                               const std::vector<std::string>& choices, const std::string& group,
                               std::string defaultChoice = std::string()) {
  std::string t = "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*OpenUI *" +
                  keyword + "/" + name + ": PickOne\n";
  if (defaultChoice.empty()) defaultChoice = choices.front().substr(0, choices.front().find('/'));
  t += "*Default" + keyword + ": " + defaultChoice + "\n";
  for (const std::string& c : choices) {
    std::string option = c.substr(0, c.find('/'));
    t += "*" + keyword + " " + c + ": \"<</" + keyword + " (" + option + ")>> setpagedevice\"\n";
  }
  return t + "*CloseUI: *" + keyword + "\n";
}

inline std::string BooleanOption(const std::string& keyword, const std::string& name, const std::string& group,
                                 const std::string& defaultValue = "False") {
  return "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*OpenUI *" + keyword +
         "/" + name + ": Boolean\n*Default" + keyword + ": " + defaultValue + "\n*" + keyword +
         " True/Yes: \"<</" + keyword + " true>> setpagedevice\"\n*" + keyword + " False/No: \"<</" + keyword +
         " false>> setpagedevice\"\n*CloseUI: *" + keyword + "\n";
}

inline std::string JobNoteOption(const std::string& keyword, const std::string& group) {
  return "*%ZKIFlags *" + keyword + ": \"MacNTV\"\n*%ZKIGroup *" + keyword + ": " + group + "\n*%ZKIJobNote *" +
         keyword + "/Notes: 32|Alpha|Numeric|Space\n*%" + keyword + ": \"(<*" + keyword + ">) ZKNote\"\n";
}

// The booklet margin option, 0 to 50 mm in steps of 1, default 10.
inline std::string MarginOption(const std::string& range = "0;50;1;10") {
  return RangeOption("ZKBookMargin", "Booklet Margin", range);
}

// The units popup; its default proposes the units.
inline std::string UnitOption(const std::string& defaultChoice) {
  return PopupOption("ZKImageUnit", "Units", {"MM/Millimetres", "Inches/Inches", "Points/Points"}, "TPBooklet",
                     defaultChoice);
}

// The built Foldana bundle, registered with the platform and made the
// bundle of the plug-in support code (for its strings and nib).
inline CFBundleRef FoldanaBundle() { return PaneBundle(FOLDANA_BUNDLE_DIR); }

}  // namespace foldana_test
