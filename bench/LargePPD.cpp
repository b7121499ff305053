/*
 * Builds, in memory, the text of a large synthetic PPD for the model benchmarks, as a
 * LargePPDShape describes it, and counts what it wrote in a LargePPDCounts. A Writer gathers
 * printf-formatted lines. GenerateLargePPD writes the header first, then the layout of pages,
 * panes, roll-downs and groups, then the controls of each roll-down, a wide menu, notes,
 * installables, Adobe blocks, shortcuts, constraints and requirements, in that order. Popups,
 * booleans and the wide menu are kept as choices, with their option names, so that later shortcuts
 * and constraints can name them. Ranges and grouped notes are kept only by keyword, for
 * requirements.
 */
#include "LargePPD.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

class Writer {
 public:
  // Formats into a 1024-byte buffer. vsnprintf answers the length it wanted to write, so longer
  // output is cut to the 1023 bytes it did write. A formatting error adds nothing, not even the
  // newline. The format attribute counts the implicit this as argument 1.
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    fText.append(buffer, (size_t)n < sizeof buffer ? (size_t)n : sizeof buffer - 1);
    fText.push_back('\n');
  }
  void Blank() { fText.push_back('\n'); }
  std::string& Text() { return fText; }

 private:
  std::string fText;
};

// Display texts: plain, with a Latin-1 letter written in hex, or long.
std::string Translation(const char* what, int n) {
  char buffer[128];
  // The form follows n % 5: 1 and 6 get the hex-written letter, 3 and 8 the long text, and every
  // other n the plain text. For example ("Choice", 3) gives "Choice 3 with a longer display text
  // for the pane".
  switch (n % 5) {
    case 1: snprintf(buffer, sizeof buffer, "%s %d Qualit<E9>", what, n); break;
    case 3: snprintf(buffer, sizeof buffer, "%s %d with a longer display text for the pane", what, n); break;
    default: snprintf(buffer, sizeof buffer, "%s %d", what, n); break;
  }
  return buffer;
}

// The keyword keeps its leading asterisk; options are the option keywords that constraints and
// requirements may name.
struct Control {
  std::string keyword;
  std::vector<std::string> options;  // empty for ranges and notes; True/False for booleans
};

}  // namespace

const char* LargePPDFileName() { return "ZKBENCH1.PPD"; }

// Spreads the popups over 2 pages of 10 roll-downs each, rounding up, so at least as many popups
// are written as asked: 50 gives 3 per roll-down, 60 in all. A count of zero or below gives none.
// optionsPerPopup below 1 becomes 1, which keeps the default's modulo from dividing by zero.
LargePPDShape MenuHeavyShape(int popups, int optionsPerPopup) {
  LargePPDShape shape;
  shape.pages = 2;
  shape.rollDownsPerPage = 10;
  const int rollDowns = shape.pages * shape.rollDownsPerPage;
  shape.popupsPerRollDown = popups > 0 ? (popups + rollDowns - 1) / rollDowns : 0;
  shape.optionsPerPopup = optionsPerPopup > 0 ? optionsPerPopup : 1;
  shape.booleansPerRollDown = 0;
  shape.rangesPerRollDown = 0;
  shape.plainGroups = 1;
  shape.groupedNotes = 4;
  shape.singleLineNotes = 2;
  shape.specialOptions = 2;
  shape.installables = 2;
  shape.wideMenuOptions = 240;
  shape.adobeBlocks = 4;
  shape.shortcuts = 8;
  shape.constraints = 400;
  shape.requires = 20;
  return shape;
}

// counts may be null; it is written only once, at the end.
std::string GenerateLargePPD(const LargePPDShape& shape, LargePPDCounts* counts) {
  LargePPDCounts c;
  Writer w;
  // In every format "%%" writes a single percent sign, so the maker's lines come out as "*%...".
  w.Line("*PPD-Adobe: \"4.3\"");
  w.Line("*%% Generated for the model benchmarks: a large printer with every kind of definition.");
  w.Line("*FormatVersion: \"4.3\"");
  w.Line("*FileVersion: \"3.0\"");
  w.Line("*LanguageVersion: English");
  w.Line("*LanguageEncoding: ISOLatin1");
  w.Line("*PCFileName: \"%s\"", LargePPDFileName());
  w.Line("*Manufacturer: \"ZKI\"");
  w.Line("*Product: \"(Tovak Bench)\"");
  w.Line("*PSVersion: \"(3010.000) 0\"");
  w.Line("*ModelName: \"ZKI Tovak Bench\"");
  w.Line("*ShortNickName: \"ZKI Tovak Bench\"");
  w.Line("*NickName: \"ZKI Tovak Bench\"");
  w.Line("*LanguageLevel: \"3\"");
  w.Line("*ColorDevice: True");
  w.Line("*DefaultColorSpace: CMYK");
  w.Line("*TTRasterizer: Type42");
  w.Line("*%%ZKFileVersion: 9.4");
  w.Line("*%%ZKVersion: 12.1");
  w.Blank();

  // Layout: pages, their scroll panes and roll-downs, plain groups, notes.
  std::vector<std::string> rollDowns;
  // Pages 4, 8 and so on get "|App"; pages 2, 6 and so on get "|Prop".
  for (int p = 1; p <= shape.pages; ++p) {
    w.Line("*%%ZKIPropPage Page%02d/%s: \"True%s\"", p, Translation("Page", p).c_str(),
           p % 4 == 0 ? "|App" : p % 4 == 2 ? "|Prop" : "");
    ++c.layoutElements;
  }
  for (int p = 1; p <= shape.pages; ++p) {
    w.Line("*%%ZKIGroupName Pane%02d/%s: \"True\"", p, Translation("Pane", p).c_str());
    for (int r = 1; r <= shape.rollDownsPerPage; ++r) {
      char name[32];
      // Two digits each for page and roll-down, so page 1, roll-down 3 gives Roll0103. Every
      // seventh roll-down is marked False.
      snprintf(name, sizeof name, "Roll%02d%02d", p, r);
      rollDowns.push_back(name);
      w.Line("*%%ZKIGroupName %s/%s: \"%s\"", name, Translation("Section", p * 100 + r).c_str(),
             r % 7 == 0 ? "False" : "True");
    }
  }
  for (int g = 1; g <= shape.plainGroups; ++g)
    w.Line("*%%ZKIGroupName Plain%02d/%s: \"True\"", g, Translation("Group", g).c_str());
  w.Line("*%%ZKIGroupName TPZKNotes/Job Notes: \"True\"");
  // Each pane and roll-down is counted through its parent line below, not through its group-name
  // line. The notes group is likewise counted through its parent.
  c.layoutElements += shape.plainGroups;
  for (int p = 1; p <= shape.pages; ++p) {
    w.Line("*%%ZKIParent Pane%02d/Page%02d: \"True|Scrollpane\"", p, p);
    ++c.layoutElements;
    for (int r = 1; r <= shape.rollDownsPerPage; ++r) {
      w.Line("*%%ZKIParent Roll%02d%02d/Pane%02d: \"%s|Rolldown\"", p, r, p, r % 7 == 0 ? "False" : "True");
      ++c.layoutElements;
    }
  }
  w.Line("*%%ZKIParent TPZKNotes/Pane01: \"True|Rolldown\"");
  ++c.layoutElements;
  w.Blank();

  std::vector<Control> choices;  // popups and booleans, for constraints
  std::vector<std::string> others;
  int popupNo = 0, boolNo = 0, rangeNo = 0;
  // Popups, booleans and ranges are numbered across all roll-downs, not within each one.
  for (const std::string& roll : rollDowns) {
    for (int i = 0; i < shape.popupsPerRollDown; ++i) {
      ++popupNo;
      Control control;
      char keyword[32];
      snprintf(keyword, sizeof keyword, "*ZKPop%04d", popupNo);
      control.keyword = keyword;
      // Every fifth popup is PickMany, and every third one carries Command|Setup instead of
      // Spooler.
      bool many = popupNo % 5 == 0;
      w.Line("*%%ZKIFlags %s: \"%s\"", keyword, popupNo % 3 == 0 ? "Command|Setup" : "Spooler");
      w.Line("*%%ZKIGroup %s: %s", keyword, roll.c_str());
      w.Line("*OpenUI %s/%s: %s", keyword, Translation("Choice", popupNo).c_str(), many ? "PickMany" : "PickOne");
      w.Line("*OrderDependency: %d AnySetup %s", 10 + popupNo % 50, keyword);
      // keyword + 1 drops the asterisk, so *ZKPop0007 gets DefaultZKPop0007. Its value is option
      // popupNo % optionsPerPopup.
      w.Line("*Default%s: Opt%02d", keyword + 1, popupNo % shape.optionsPerPopup);
      for (int o = 0; o < shape.optionsPerPopup; ++o) {
        char option[16];
        snprintf(option, sizeof option, "Opt%02d", o);
        control.options.push_back(option);
        // Options 3, 7 and so on have their quoted code continued on a second line.
        if (o % 4 == 3) {
          w.Line("%s %s/%s: \"<</ZKChoice%d %d>>", keyword, option, Translation("Option", o).c_str(), popupNo, o);
          w.Line("setpagedevice\"");
        } else {
          w.Line("%s %s/%s: \"%d %d zkchoice\"", keyword, option, Translation("Option", o).c_str(), popupNo, o);
        }
        ++c.popupOptions;
      }
      w.Line("*CloseUI: %s", keyword);
      ++c.controls;
      choices.push_back(control);
    }
    for (int i = 0; i < shape.booleansPerRollDown; ++i) {
      ++boolNo;
      char keyword[32];
      snprintf(keyword, sizeof keyword, "*ZKBool%04d", boolNo);
      w.Line("*%%ZKIFlags %s: \"Spooler\"", keyword);
      w.Line("*%%ZKIGroup %s: %s", keyword, roll.c_str());
      w.Line("*OpenUI %s/%s: Boolean", keyword, Translation("Switch", boolNo).c_str());
      w.Line("*Default%s: %s", keyword + 1, boolNo % 2 ? "True" : "False");
      w.Line("%s True/On: \"true zkswitch%d\"", keyword, boolNo);
      w.Line("%s False/Off: \"false zkswitch%d\"", keyword, boolNo);
      w.Line("*CloseUI: %s", keyword);
      ++c.controls;
      choices.push_back(Control{keyword, {"True", "False"}});
    }
    for (int i = 0; i < shape.rangesPerRollDown; ++i) {
      ++rangeNo;
      char keyword[32];
      snprintf(keyword, sizeof keyword, "*ZKRange%04d", rangeNo);
      w.Line("*%%ZKIFlags %s: \"Command\"", keyword);
      w.Line("*%%ZKIGroup %s: %s", keyword, roll.c_str());
      // "%%%s" writes the percent sign and then the keyword: ZKIUnitRange for every third range,
      // ZKIRange otherwise. The values are (0;max;5;default), with max 1000 + n and default n*5 %
      // 1000. For n = 3 that gives (0;1003;5;15).
      w.Line("*%%%s %s/%s: (0;%d;5;%d) \"<%s> zkrange%d\"", rangeNo % 3 == 0 ? "ZKIUnitRange" : "ZKIRange", keyword,
             Translation("Amount", rangeNo).c_str(), 1000 + rangeNo, rangeNo * 5 % 1000, keyword, rangeNo);
      ++c.controls;
      others.push_back(keyword);
    }
  }
  w.Blank();

  // The wide menu (more than 100 options) in the first roll-down.
  if (shape.wideMenuOptions > 0 && !rollDowns.empty()) {
    w.Line("*%%ZKIFlags *ZKMediaType: \"Setup\"");
    w.Line("*%%ZKIGroup *ZKMediaType: %s", rollDowns[0].c_str());
    w.Line("*OpenUI *ZKMediaType/Media Type: PickOne");
    w.Line("*DefaultZKMediaType: Media000");
    Control control{"*ZKMediaType", {}};
    for (int o = 0; o < shape.wideMenuOptions; ++o) {
      w.Line("*ZKMediaType Media%03d/%s: \"(Media%03d) zkmedia\"", o, Translation("Media", o).c_str(), o);
      // to_string(1000 + o).substr(1) yields the same three digits as %03d (Media007 for o = 7),
      // but only while o stays below 1000.
      control.options.push_back("Media" + std::to_string(1000 + o).substr(1));
      ++c.popupOptions;
    }
    w.Line("*CloseUI: *ZKMediaType");
    ++c.controls;
    choices.push_back(control);
    w.Blank();
  }

  // Job notes: grouped ones in the notes roll-down, then single-line ones.
  static const char* const kNoteWords[] = {"Alpha", "Numeric|Required", "Alpha|Password|Encrypt",
                                           "Alpha|Remembered|MinLength4", "Numeric|Decimal|Negative"};
  // The note's words follow n % 5. Odd notes get code; even notes get only a default text.
  for (int n = 1; n <= shape.groupedNotes; ++n) {
    char keyword[32];
    snprintf(keyword, sizeof keyword, "*Notes%d", n);
    w.Line("*%%ZKIFlags %s: \"MacNTV\"", keyword);
    w.Line("*%%ZKIGroup %s: TPZKNotes", keyword);
    w.Line("*%%ZKIJobNote %s/%s: %d|%s", keyword, Translation("Note", n).c_str(), 20 + n % 60, kNoteWords[n % 5]);
    if (n % 2)
      w.Line("*%%Notes%d: \"(<%s>) zknote%d\"", n, keyword, n);
    else
      w.Line("*%%Default: Text%d", n);
    ++c.controls;
    others.push_back(keyword);
  }
  for (int n = 1; n <= shape.singleLineNotes; ++n) {
    // Single-line notes have no ZKIGroup line and are not kept for requirements.
    w.Line("*%%ZKIJobNote *ZKNote%03d/%s: %d|%s", n, Translation("Field", n).c_str(), 10 + n, n % 2 ? "Alpha" : "Numeric");
    w.Line("*%%ZKNote%03d: \"(<*ZKNote%03d>) zkfield\"", n, n);
    ++c.controls;
  }
  for (int s = 1; s <= shape.specialOptions; ++s) {
    w.Line("*%%ZKISpecialOption *ZKSpecial%03d: value%d", s, s);
    ++c.controls;
  }
  w.Blank();

  // Installable options.
  w.Line("*OpenGroup: InstallableOptions/Installed Options");
  ++c.layoutElements;
  for (int i = 1; i <= shape.installables; ++i) {
    char keyword[32];
    snprintf(keyword, sizeof keyword, "*ZKOption%02d", i);
    w.Line("*%%ZKIFlags %s: \"Setup\"", keyword);
    w.Line("*OpenUI %s/%s: Boolean", keyword, Translation("Accessory", i).c_str());
    w.Line("*Default%s: False", keyword + 1);
    w.Line("%s True/Installed: \"\"", keyword);
    w.Line("%s False/Not Installed: \"\"", keyword);
    w.Line("*CloseUI: %s", keyword);
    ++c.controls;
  }
  w.Line("*CloseGroup: InstallableOptions");
  w.Blank();

  // Adobe blocks the maker's panes leave alone.
  for (int a = 1; a <= shape.adobeBlocks; ++a) {
    w.Line("*OpenUI *AdobeOpt%03d/%s: PickOne", a, Translation("Adobe", a).c_str());
    w.Line("*OrderDependency: 50 AnySetup *AdobeOpt%03d", a);
    w.Line("*DefaultAdobeOpt%03d: A0", a);
    for (int o = 0; o < 6; ++o) {
      w.Line("*AdobeOpt%03d A%d/Value %d: \"%d %d adobeopt\"", a, o, o, a, o);
      ++c.adobeOptions;
    }
    w.Line("*CloseUI: *AdobeOpt%03d", a);
  }
  w.Blank();

  // Shortcut s names choice s*7 modulo the number of choices, so with few choices the same keyword
  // can come back.
  for (int s = 0; s < shape.shortcuts && s < (int)choices.size(); ++s)
    w.Line("*%%ZKShortcut: %s", choices[(size_t)s * 7 % choices.size()].keyword.c_str());
  w.Blank();

  // Constraints between options of different controls, in both spellings,
  // some without options; then requirements.
  if (!choices.empty()) {
    // Strides 13 and 29 (plus one) pick the two controls. A pair that lands on the same control is
    // skipped without a line, so constraintLines can stay below shape.constraints.
    for (int k = 0; k < shape.constraints; ++k) {
      const Control& a = choices[(size_t)k * 13 % choices.size()];
      const Control& b = choices[((size_t)k * 29 + 1) % choices.size()];
      if (&a == &b) continue;
      const char* keyword = k % 3 == 0 ? "*%ZKIUIConstraints" : "*UIConstraints";
      // Every tenth constraint (k = 9, 19, ...) names only the two keywords. The rest pick options
      // by k and k/3, which needs every choice to have at least one option. Every third
      // constraint, from k = 0, uses the maker's ZKIUIConstraints spelling.
      if (k % 10 == 9)
        w.Line("%s: %s %s", keyword, a.keyword.c_str(), b.keyword.c_str());
      else
        w.Line("%s: %s %s %s %s", keyword, a.keyword.c_str(), a.options[(size_t)k % a.options.size()].c_str(),
               b.keyword.c_str(), b.options[(size_t)(k / 3) % b.options.size()].c_str());
      ++c.constraintLines;
    }
    // Written only when ranges or grouped notes exist. Requirement k ties item k*11 of those to an
    // option of choice k*17.
    for (int k = 0; k < shape.requires && !others.empty(); ++k) {
      const std::string& a = others[(size_t)k * 11 % others.size()];
      const Control& b = choices[(size_t)k * 17 % choices.size()];
      w.Line("*%%ZKIUIRequires: %s %s %s", a.c_str(), b.keyword.c_str(), b.options[(size_t)k % b.options.size()].c_str());
      ++c.constraintLines;
    }
  }
  w.Line("*%% End of file");
  if (counts) *counts = c;
  // The accumulated text is moved out of the writer rather than copied.
  return std::move(w.Text());
}
