// Helpers of the mixed-media pane tests: PPD texts with paper-source and
// entry options, key/value stores for the entries' callbacks, and the built
// bundle.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "QBDataModel.h"
#include "QBMainEntryController.h"
#include "zki_pane_test_support.h"

namespace quilbo_test {

using namespace zki_test;

// One pick-one or boolean option of a test PPD: "keyword/name" choices (the
// first is the default unless one is given) in the paper-source group,
// flagged with the words.
struct Option {
  std::string keyword;
  std::string name;
  std::string flags;
  std::vector<std::string> choices;  // empty: a boolean
  std::string defaultChoice;
  std::string group = "TPPaperSource";
};

inline std::string OptionText(const Option& o) {
  std::string t = "*%ZKIFlags *" + o.keyword + ": \"" + o.flags + "\"\n*%ZKIGroup *" + o.keyword + ": " + o.group + "\n";
  if (o.choices.empty()) {
    std::string d = o.defaultChoice.empty() ? "False" : o.defaultChoice;
    return t + "*OpenUI *" + o.keyword + "/" + o.name + ": Boolean\n*Default" + o.keyword + ": " + d + "\n*" +
           o.keyword + " True/Yes: \"<</" + o.keyword + " true>> setpagedevice\"\n*" + o.keyword +
           " False/No: \"<</" + o.keyword + " false>> setpagedevice\"\n*CloseUI: *" + o.keyword + "\n";
  }
  std::string d = o.defaultChoice.empty() ? o.choices.front().substr(0, o.choices.front().find('/')) : o.defaultChoice;
  t += "*OpenUI *" + o.keyword + "/" + o.name + ": PickOne\n*Default" + o.keyword + ": " + d + "\n";
  for (const std::string& c : o.choices) {
    std::string option = c.substr(0, c.find('/'));
    t += "*" + o.keyword + " " + c + ": \"<</" + o.keyword + " (" + option + ")>> setpagedevice\"\n";
  }
  return t + "*CloseUI: *" + o.keyword + "\n";
}

inline std::string PPDText(const std::vector<Option>& options, const std::string& pcFileName = "ZKQUILBO.PPD") {
  std::string t = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                  "*LanguageEncoding: ISOLatin1\n*PCFileName: \"" + pcFileName + "\"\n"
                  "*ModelName: \"ZKI Quilbo Test\"\n*%ZKIPropPage Media/Media: \"True\"\n"
                  "*%ZKIGroupName MediaOptions/Media: \"True\"\n*%ZKIParent MediaOptions/Media: \"True|Scrollpane\"\n"
                  "*%ZKIGroupName TPPaperSource/Paper Source: \"True\"\n"
                  "*%ZKIParent TPPaperSource/MediaOptions: \"True|Rolldown\"\n";
  for (const Option& o : options) t += OptionText(o);
  return t;
}

inline Option PageSize(const std::string& flags = "Quilbo|QBCover") {
  return {"PageSize", "Page Size", flags, {"A4/A4", "Letter/US Letter", "A3/A3"}, ""};
}
inline Option InputSlot(const std::string& flags = "Quilbo|QBInsertion|QBCover") {
  return {"InputSlot", "Paper Source", flags, {"Auto/Automatic", "Tray1/Tray 1", "Tray2/Tray 2"}, ""};
}
inline Option MediaType(const std::string& flags = "QBInsertion") {
  return {"ZKMediaType", "Media Type", flags, {"Plain/Plain Paper", "Heavy/Heavy Paper"}, ""};
}
inline Option Staple() { return {"ZKStaple", "Staple", "Quilbo", {"None/None", "TopLeft/Top Left"}, ""}; }
inline Option MediaColor(const std::string& flags = "Quilbo|QBInsertion") {
  return {"MediaColor", "Paper Color", flags, {"White/White", "Blue/Blue"}, ""};
}
inline Option Tabs() { return {"ZKQBTabs", "Tab Sheets", "Quilbo", {}, ""}; }
inline Option CoverPrint() { return {"ZKQBCover", "Cover Printing", "QBCover", {"Blank/Blank", "Outside/Print Outside"}, ""}; }

// The PPD most tests use. Page ranges carry PageSize, InputSlot, ZKStaple,
// MediaColor and ZKQBTabs; blank pages InputSlot, ZKMediaType and
// MediaColor; covers PageSize, InputSlot and ZKQBCover.
inline std::string FullPPD(const std::string& pcFileName = "ZKQUILBO.PPD") {
  return PPDText({PageSize(), InputSlot(), MediaType(), Staple(), MediaColor(), Tabs(), CoverPrint()}, pcFileName);
}

// A key/value store the entries write to and read from through the plain
// function callbacks.
struct Store {
  static std::map<std::string, std::string>& Pairs() {
    static std::map<std::string, std::string> pairs;
    return pairs;
  }
  static bool& Failing() {
    static bool failing = false;
    return failing;
  }
  static SInt16 Write(CFStringRef key, CFStringRef value) {
    if (Failing()) return -1;
    Pairs()[Text(key)] = Text(value);
    return 0;
  }
  static SInt16 Read(CFStringRef key, CFStringRef& value) {
    value = nullptr;
    if (Failing()) return -1;
    auto it = Pairs().find(Text(key));
    if (it != Pairs().end()) value = Str(it->second);
    return 0;
  }
  static void Clear() {
    Pairs().clear();
    Failing() = false;
  }
};

// The built Quilbo bundle, made the bundle of the plug-in support code.
inline CFBundleRef QuilboBundle() { return PaneBundle(QUILBO_BUNDLE_DIR); }

}  // namespace quilbo_test
