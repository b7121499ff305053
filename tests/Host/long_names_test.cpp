// The panes on printers whose PPD names everything otherwise than the
// sample: at length, as the maker's translated PPDs do (every translation
// string made 60 characters or more, keywords unchanged), in Japanese, in
// decomposed form; and on the sample printer itself. Played through the
// host as a user meets them, each pane and each of its windows and
// dialogs is listed: no text is cut, no control lies outside, a name too
// long is shortened between whole characters, and the expert color
// dialog's titles stay within their column.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "host_run_fixture.h"

using json = nlohmann::json;

namespace {

// A translation string made long: the original, then words up to 60
// characters or more.
std::string Lengthened(const std::string& translation) {
  std::string text = translation + " as the translation of the maker names it at length";
  while (text.size() < 60) text += " too";
  return text;
}

// The sample PPD with every translation string given by `translate`: the
// text after the '/' of a main keyword's option (up to the ':'), of
// *OpenGroup's value, and of the maker's page, group, range and note lines;
// *%ZKIParent names groups by keyword and stays, as do comments and every
// keyword. Written in UTF-8 when utf8 says so.
template <typename Translate>
std::string TranslatedPPD(Translate translate, bool utf8 = false) {
  std::ifstream in(kSamplePPD, std::ios::binary);
  std::string line, out;
  while (std::getline(in, line)) {
    bool comment = line.rfind("*% ", 0) == 0 || line.rfind("*%=", 0) == 0 || line.rfind("*%ZKIParent", 0) == 0;
    size_t colon = line.find(':');
    size_t slash = line.find('/');
    if (utf8 && line.rfind("*LanguageEncoding:", 0) == 0) {
      line = "*LanguageEncoding: UTF-8";
    } else if (line.rfind("*OpenGroup: ", 0) == 0 && slash != std::string::npos) {
      line = line.substr(0, slash + 1) + translate(line.substr(slash + 1));
    } else if (!comment && line.rfind("*", 0) == 0 && colon != std::string::npos && slash < colon) {
      line = line.substr(0, slash + 1) + translate(line.substr(slash + 1, colon - slash - 1)) + line.substr(colon);
    }
    out += line + "\n";
  }
  return out;
}

// The sample PPD with every translation string lengthened.
std::string LongNamesPPD() { return TranslatedPPD(Lengthened); }

// A Japanese name of 20 characters for a translation: a katakana for each
// of its characters (one for a blank), and prolonged sound marks up to 20.
std::string Japanese(const std::string& translation) {
  auto utf8 = [](char16_t c) {  // U+0800 to U+FFFF
    return std::string{char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  };
  std::string head = translation.substr(0, 20), name;
  for (char c : head) name += utf8(c == ' ' ? u'\u30FB' : char16_t(0x30A2 + (unsigned char)c % 80));
  for (size_t n = head.size(); n < 20; ++n) name += utf8(u'\u30FC');
  return name;
}

// A long name whose every e carries a combining acute (U+0301), as a PPD
// written in decomposed form has "Cafe\u0301".
std::string Decomposed(const std::string& translation) {
  std::string text, lengthened = Lengthened(translation);
  for (char c : lengthened) text += c == 'e' ? std::string("e\xCC\x81") : std::string(1, c);
  return text;
}

std::string Name(const json& c) { return std::string(c["signature"]) + " " + std::to_string(int(c["id"])); }

// The listing's control of that name, or null.
json Find(const json& listing, const std::string& name) {
  for (const json& c : listing["controls"])
    if (Name(c) == name) return c;
  return json();
}

bool EndsWithEllipsis(const std::string& text) {
  return text.size() >= 3 && text.compare(text.size() - 3, 3, "\xE2\x80\xA6") == 0;
}

// The pairs of visible controls of a listing that overlap, as the listing
// names them (neither embedded in the other).
std::vector<std::string> OverlappingPairs(const json& listing) {
  const json& cs = listing["controls"];
  std::vector<std::string> pairs;
  for (size_t i = 0; i < cs.size(); ++i)
    for (const json& other : cs[i]["overlaps"])
      if (size_t(other["index"]) > i) pairs.push_back(Name(cs[i]) + " / " + Name(cs[size_t(other["index"])]));
  return pairs;
}

// Every window and dialog of the panes, listed: each pane, the expert color
// dialog with the PPD's options and, two-way, with the server's, the custom
// RGB and address dialogs, the mixed-media windows with an entry.
const char kScript[] =
    "pane Foldana\n"
    "list\n"
    "pane Glidex\n"
    "list\n"
    "pane Notavo\n"
    "list\n"
    "pane Statra\n"
    "waitcmd ZKFe 15000\n"
    "list\n"
    "pane Prismar\n"
    "waitcmd ZKFe 5000\n"
    "click sRd1 302\n"
    "choose Cntl 103 1\n"
    "list\n"
    "click Cntl 108\n"
    "window PrismarUI\n"
    "list\n"
    "choose PZSE 201 4\n"
    "answer RGBCustomSetup cancel {\n"
    "  list\n"
    "}\n"
    "click cust 0\n"
    "click 'ok  ' 0\n"
    "window Print\n"
    "answer \"Two-Way Communication\" cancel {\n"
    "  list\n"
    "}\n"
    "click conf 10\n"
    "toggle bidi 10\n"
    "waitcmd ZKFe 5000\n"
    "click Cntl 108\n"
    "window PrismarUI\n"
    "list\n"
    "click 'ok  ' 0\n"
    "pane Quilbo\n"
    "list\n"
    "click Cntl 110\n"
    "window Quilbo\n"
    "click QBui 303\n"
    "window \"Page Range\"\n"
    "type QBui 343 \"2-4\"\n"
    "choose QBui 400 1\n"
    "list\n"
    "click QBui 340\n"
    "click QBui 341\n"
    "window Quilbo\n"
    "click QBui 304\n"
    "window \"Insert Blank\"\n"
    "list\n"
    "click QBui 356\n"
    "window Quilbo\n"
    "click QBui 302\n"
    "window \"Cover Media\"\n"
    "toggle QBui 321\n"
    "list\n"
    "click QBui 325\n"
    "window Quilbo\n"
    "list\n"
    "click QBui 309\n";

// Plays kScript on the PPD text with every pane, as the sample printer
// (the printer of the sample home's list, whose server is simulated): the
// listings of each pane's windows by "Pane Window", in order. Every run
// ends without a script error, and the windows are those of kScript.
std::map<std::string, std::vector<json>> PlayEveryWindow(const std::string& dir, const std::string& ppdText) {
  SampleServers servers;
  std::string ppd = dir + "/Tovak-Sample.ppd";
  std::ofstream(ppd) << ppdText;
  std::string home = dir + "/home";
  EXPECT_TRUE(CopySampleHome(home));
  std::string script = dir + "/every.ui";
  std::ofstream(script) << kScript;
  std::vector<std::string> args = {"--ppd", ppd, "--home", home, "--ui", script, "--json"};
  for (const char* pane : {"Foldana", "Glidex", "Notavo", "Statra", "Prismar", "Quilbo"})
    args.insert(args.begin() + 2, Pane(pane));
  std::ostringstream out, err;
  EXPECT_EQ(RunDialogCommand(args, out, err), 0) << err.str();
  json doc = json::parse(out.str(), nullptr, false);
  std::map<std::string, std::vector<json>> listings;
  if (doc.is_discarded() || doc.size() != 6u) {
    ADD_FAILURE() << out.str();
    return listings;
  }
  for (const json& run : doc) {
    EXPECT_FALSE(run.contains("uiError")) << run["bundle"] << ": " << run["uiError"];
    std::string bundle = run["bundle"];
    bundle = bundle.substr(bundle.rfind('/') + 1);
    for (const json& l : run["listings"])
      listings[bundle.substr(0, bundle.find('.')) + " " + std::string(l["window"])].push_back(l);
  }
  std::vector<std::string> windows;
  for (const auto& w : listings) windows.push_back(w.first);
  EXPECT_EQ(windows, (std::vector<std::string>{"Foldana Print", "Glidex Print", "Notavo Print", "Prismar Print",
                                               "Prismar PrismarUI", "Prismar RGBCustomSetup",
                                               "Prismar Two Way Communcations", "Quilbo Cover Media",
                                               "Quilbo Insert Blank", "Quilbo Page Range", "Quilbo Print",
                                               "Quilbo Quilbo", "Statra Print"}));
  return listings;
}

// The visible controls of the listings, as "window: control", for which
// the test holds.
template <typename Test>
std::vector<std::string> VisibleControlsWhere(const std::map<std::string, std::vector<json>>& listings, Test test) {
  std::vector<std::string> found;
  for (const auto& window : listings)
    for (const json& l : window.second)
      for (const json& c : l["controls"])
        if (c["visible"] && test(window.first, c)) found.push_back(window.first + ": " + c.dump());
  return found;
}

}  // namespace

TEST_F(HostRun, LongOptionNamesAreShortenedToTheirControlsInEveryPaneAndDialog) {
  std::map<std::string, std::vector<json>> listings = PlayEveryWindow(dir, LongNamesPPD());
  EXPECT_EQ(VisibleControlsWhere(listings, [](const std::string&, const json& c) { return c["cut"] || c["outside"]; }),
            std::vector<std::string>());

  // The expert color dialog, with the PPD's options and the server's: the
  // titles end with an ellipsis within their column, as wide as the option
  // below them, and nothing overlaps.
  ASSERT_EQ(listings["Prismar PrismarUI"].size(), 2u);
  for (const json& l : listings["Prismar PrismarUI"]) {
    EXPECT_EQ(OverlappingPairs(l), std::vector<std::string>());
    for (const char* title : {"PZSE 106", "PZSE 114"}) {
      json t = Find(l, title), v = Find(l, std::string("PZSE 2") + (title + 6));
      ASSERT_FALSE(t.is_null() || v.is_null()) << title;
      EXPECT_TRUE(EndsWithEllipsis(t["text"])) << t;
      EXPECT_LE(t["bounds"]["right"], v["bounds"]["right"]) << t;
    }
  }
  // Its two-way simulation method: the server's names fit their buttons.
  EXPECT_EQ(Find(listings["Prismar PrismarUI"][1], "BIrb 61")["title"], "Full Source");

  // The color pane's popups show their value: the title gave way.
  json brightness = Find(listings["Prismar Print"][0], "Cntl 103");
  EXPECT_TRUE(EndsWithEllipsis(brightness["title"])) << brightness;
  EXPECT_EQ(brightness["value"], 1);
  // The booklet's title on its one line, the mixed-media labels and the
  // editors' popup titles.
  EXPECT_TRUE(EndsWithEllipsis(Find(listings["Foldana Print"][0], "Ttle 1010")["text"]));
  EXPECT_TRUE(EndsWithEllipsis(Find(listings["Quilbo Print"][0], "Ttle 101")["text"]));
  EXPECT_TRUE(EndsWithEllipsis(Find(listings["Quilbo Page Range"][0], "QBui 400")["title"]));
  EXPECT_TRUE(EndsWithEllipsis(Find(listings["Quilbo Cover Media"][0], "QBui 403")["title"]));
}

// The sample printer's own names fit their controls whole, in every pane
// and window: none is cut or shortened (the mixed-media editors' popup
// titles were, "Cover Printi\u2026", in a title area sized for a narrower
// font). The printer-information pane's tray labels show the server's
// names, of which a long one is shortened by design, and are left out.
TEST_F(HostRun, TheSamplePrintersNamesAreShownWholeInEveryPaneAndDialog) {
  std::map<std::string, std::vector<json>> listings = PlayEveryWindow(dir, ReadFile(kSamplePPD));
  EXPECT_EQ(VisibleControlsWhere(listings,
                                 [](const std::string& window, const json& c) {
                                   if (c["cut"] || c["outside"]) return true;
                                   return window != "Statra Print" &&
                                          (EndsWithEllipsis(c["title"]) || EndsWithEllipsis(c["text"]));
                                 }),
            std::vector<std::string>());
}

namespace {

// A PPD choice of the color pane's group, in the sample PPD's manner.
std::string ColorChoice(const std::string& keyword, const std::string& name, const std::vector<std::string>& choices) {
  std::string t = "*%ZKIFlags *" + keyword + ": \"Command\"\n*%ZKIGroup *" + keyword + ": TPPrismar\n*OpenUI *" +
                  keyword + "/" + name + ": PickOne\n*Default" + keyword + ": " +
                  choices.front().substr(0, choices.front().find('/')) + "\n";
  for (const std::string& c : choices)
    t += "*" + keyword + " " + c + ": \"<</" + keyword + " (" + c.substr(0, c.find('/')) + ")>> setpagedevice\"\n";
  return t + "*CloseUI: *" + keyword + "\n";
}

}  // namespace

// The expert color dialog with the PPD's options: paper simulation with an
// absolute choice is a popup in the check box's place, under its title
// (it stood over "Print CMYK Gray as Black"); the two choices of RGB
// separation and of the overprint style share their group, so that "Text
// and Graphics" shows whole.
TEST_F(HostRun, TheExpertDialogShowsEachChoiceUnderItsTitleAndWhole) {
  std::string ppd = ReadFile(kSamplePPD);
  const std::string end = "*%==== Prismar: color (end) ====";
  ppd.insert(ppd.find(end), ColorChoice("ZKRGBSep", "RGB Separation", {"SEPOUT/Output", "SEPSIM/Simulation"}) +
                                ColorChoice("ZKBlkOvpStyle", "Black Overprint Style",
                                            {"TEXT/Text Only", "TEXTGRAPHICS/Text and Graphics"}) +
                                ColorChoice("ZKPaperSim", "Paper Simulation", {"OFF/Off", "ON/On", "ABSOLUTE/Absolute"}) +
                                ColorChoice("ZKKOnlyGrayCMYK", "Print CMYK Gray as Black", {"OFF/Off", "ON/On"}));
  std::string path = dir + "/Tovak-Sample.ppd", script = dir + "/expert.ui", home = dir + "/home";
  std::ofstream(path) << ppd;
  std::ofstream(script) << "pane Prismar\nwaitcmd ZKFe 5000\nclick sRd1 302\nclick Cntl 108\nwindow PrismarUI\nlist\n"
                           "click 'ok  ' 0\n";
  json doc = CallJson({"--ppd", path, Pane("Prismar"), "--home", home, "--ui", script});
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  ASSERT_EQ(doc[0]["listings"].size(), 1u);
  const json& listing = doc[0]["listings"][0];
  EXPECT_EQ(OverlappingPairs(listing), std::vector<std::string>());
  json paper = Find(listing, "PZSE 211"), title = Find(listing, "PZSE 111");
  ASSERT_FALSE(paper.is_null() || title.is_null());
  EXPECT_EQ(paper["kind"], "popb");
  EXPECT_TRUE(paper["visible"] && title["visible"]);
  EXPECT_EQ(paper["bounds"]["left"], title["bounds"]["left"]);
  EXPECT_GE(paper["bounds"]["top"], title["bounds"]["bottom"]);
  EXPECT_LE(int(paper["bounds"]["top"]) - int(title["bounds"]["bottom"]), 4);
  std::vector<std::string> buttons;
  for (const json& c : listing["controls"])
    if (c["visible"] && c["kind"] == "rdbt" && c["signature"] == "PZrb") buttons.push_back(c["title"]);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Output", "Simulation", "Text Only", "Text and Graphics"}));
  EXPECT_EQ(VisibleControlsWhere({{"PrismarUI", {listing}}}, [](const std::string&, const json& c) { return c["cut"]; }),
            std::vector<std::string>());
}

// The two-way simulation methods are the server's, in its order: each of
// the three buttons holds the longest name it can show ("Full Source",
// "Full Output") whole, whichever place the server gives it.
TEST_F(HostRun, EachTwoWaySimulationMethodShowsWholeWhereverTheServerPutsIt) {
  const std::string sample = ReadFile(std::string(ZKI_TEST_DATA_DIR) + "/../samples/tovak-servers.plist");
  const std::string values = "<string>FAST</string>\n\t\t\t\t\t\t\t\t<string>BETR</string>\n";
  const std::string names = "<key>BETR</key>\n\t\t\t\t\t\t\t\t<string>Full Source</string>\n";
  ASSERT_NE(sample.find(values), std::string::npos);
  ASSERT_NE(sample.find(names), std::string::npos);
  std::string home = dir + "/home";
  ASSERT_TRUE(CopySampleHome(home));
  std::string list = home + "/Library/Preferences/ZKI.TesselPrinter.plist";
  std::string printers = ReadFile(list);
  printers.replace(printers.find("<false/>"), 8, "<true/>");  // two-way on
  std::ofstream(list) << printers;
  std::string script = dir + "/methods.ui";
  std::ofstream(script) << "pane Prismar\nwaitcmd ZKFe 15000\nclick sRd1 302\nclick Cntl 108\nwindow PrismarUI\nlist\n"
                           "click 'ok  ' 0\n";
  struct Case {
    std::vector<std::string> order;
    std::vector<std::string> buttons;
  } const cases[] = {
      {{"FAST", "BETR", "S4X4"}, {"Quick", "Full Source", "Full Output"}},
      {{"BETR", "S4X4", "FAST"}, {"Full Source", "Full Output", "Quick"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.front());
    std::string servers = sample, order;
    for (const std::string& method : c.order) order += "<string>" + method + "</string>\n";
    servers.replace(servers.find(values), values.size(), order);
    servers.insert(servers.find(names), "<key>S4X4</key>\n<string>Full Output</string>\n");
    std::string path = dir + "/servers.plist";
    std::ofstream(path) << servers;
    ScopedEnv env("ZKI_TESSEL_SERVERS", path);
    json doc = CallJson({"--ppd", kSamplePPD, Pane("Prismar"), "--home", home, "--ui", script});
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
    ASSERT_EQ(doc[0]["listings"].size(), 1u);
    std::vector<std::string> buttons;
    for (const json& b : doc[0]["listings"][0]["controls"])
      if (b["visible"] && b["signature"] == "BIrb") {
        buttons.push_back(b["title"]);
        EXPECT_FALSE(b["cut"]) << b;
      }
    EXPECT_EQ(buttons, c.buttons);
  }
}

// Japanese names, 20 characters each, measured at an em a character (13
// pixels at 13 points, as a font draws them), not at the 8 pixels of a
// Latin letter: every one that does not fit its control is shortened to
// it (the booklet's 180-pixel title holds 13 of them and the ellipsis,
// where the whole name was taken to fit), and none is cut or lies outside,
// in every pane and window.
TEST_F(HostRun, JapaneseNamesAreMeasuredWideAndShortenedToTheirControls) {
  std::map<std::string, std::vector<json>> listings = PlayEveryWindow(dir, TranslatedPPD(Japanese, true));
  EXPECT_EQ(VisibleControlsWhere(listings, [](const std::string&, const json& c) { return c["cut"] || c["outside"]; }),
            std::vector<std::string>());
  std::string margin = Japanese("Booklet Margin");
  json title = Find(listings["Foldana Print"][0], "Ttle 1010");
  EXPECT_EQ(title["text"], margin.substr(0, 13 * 3) + "\u2026") << title;
  EXPECT_EQ(int(title["bounds"]["right"]) - int(title["bounds"]["left"]), 180);
}

// A PPD written in decomposed form (every e of its long names followed by
// a combining acute): a name is shortened between characters as a reader
// sees them, never between a letter and its mark ("Cafe\u2026" for
// "Caf\u00E9\u2026"), in every pane and window.
TEST_F(HostRun, DecomposedNamesKeepTheirMarksWhenShortened) {
  std::map<std::string, std::vector<json>> listings = PlayEveryWindow(dir, TranslatedPPD(Decomposed, true));
  EXPECT_EQ(VisibleControlsWhere(listings, [](const std::string&, const json& c) { return c["cut"] || c["outside"]; }),
            std::vector<std::string>());
  auto shortened = [](const std::string&, const json& c) {
    return EndsWithEllipsis(c["title"]) || EndsWithEllipsis(c["text"]);
  };
  auto markLost = [](const std::string&, const json& c) {
    for (const std::string text : {c["title"], c["text"]})
      if (text.find("e\u2026") != std::string::npos) return true;
    return false;
  };
  EXPECT_GE(VisibleControlsWhere(listings, shortened).size(), 20u);
  EXPECT_EQ(VisibleControlsWhere(listings, markLost), std::vector<std::string>());
}
