// The panes on printers whose PPDs name everything in other languages: in
// Japanese (UTF-8) and in Icelandic (ISO Latin 1, with letters Mac Roman
// lacks), on a print server whose names are Hebrew, and with print settings
// saved before the system encoding was UTF-8. Played through the host as a
// user meets them: no name shows as "Translation Error" (or the start of
// it), and each shows as its characters, decoded once from the encoding it
// was written in.
#include <fstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "host_run_fixture.h"

using json = nlohmann::json;
using zki_test::SharedTestData;

namespace {

// Every text a run shows: summary rows, the titles, texts and menu items of
// every control listed, the texts of alerts and dialogs.
std::vector<std::string> Texts(const json& run) {
  std::vector<std::string> texts;
  for (const json& line : run["summary"]) {
    texts.push_back(line["title"]);
    texts.push_back(line["value"]);
  }
  for (const json& l : run["listings"])
    for (const json& c : l["controls"]) {
      for (const char* key : {"title", "text"})
        if (c.contains(key)) texts.push_back(c[key]);
      if (c.contains("items"))
        for (const json& item : c["items"]) texts.push_back(item["text"]);
    }
  if (run.contains("events"))
    for (const json& e : run["events"])
      if (e.contains("text") && e["text"].is_string()) texts.push_back(e["text"]);
  return texts;
}

// The run of the bundle of that name.
json RunOf(const json& doc, const std::string& pane) {
  for (const json& run : doc)
    if (std::string(run["bundle"]).find("/" + pane + ".plugin") != std::string::npos) return run;
  return json();
}

// The texts of a listed menu's items.
json Items(const json& control) {
  json texts = json::array();
  for (const json& item : control["items"]) texts.push_back(item["text"]);
  return texts;
}

// The control of the listed window, or null.
json Control(const json& run, const std::string& window, const std::string& signature, int id) {
  for (const json& l : run["listings"])
    if (l["window"] == window)
      for (const json& c : l["controls"])
        if (c["signature"] == signature && c["id"] == id) return c;
  return json();
}

// Every pane, and the windows and dialogs with the PPD's names in them: the
// expert color dialog, the custom RGB dialog and the mixed-media windows.
const char kEveryPane[] =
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
    "toggle Cntl 306\n"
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
    "list\n"
    "click QBui 309\n";

struct Shown {
  std::string pane, window, signature;
  int id;
  std::string key;    // "title", "text" or "items"
  json expected;
};

struct Row {
  std::string pane, title, value;
};

struct Printer {
  const char* name;
  const char* ppd;  // in tests/common/data
  std::vector<Row> rows;
  std::vector<Shown> shown;
};

}  // namespace

TEST_F(HostRun, PPDNamesInOtherScriptsShowAsTheirCharactersInEveryPaneAndDialog) {
  const Printer printers[] = {
      {"Japanese, UTF-8",
       "Tovak-Japanese.ppd",
       {{"Prismar", "明るさ", "明るく"},
        {"Prismar", "分版を結合", "オフ"},
        {"Prismar", "コンポジットオーバープリント", "オン"},
        {"Prismar", "シミュレーション方式", "高速"},
        {"Foldana", "製本マージン", "10.00  mm"},
        {"Notavo", "部門パスワード", "••••••••••"},
        {"Quilbo", "用紙の種類", "普通紙"}},
       {{"Prismar", "Print", "Cntl", 305, "title", "分版を結合"},
        {"Prismar", "Print", "Cntl", 103, "items", {"明るく", "標準", "暗く"}},
        {"Prismar", "PrismarUI", "PZSE", 103, "text", "CMYK シミュレーション:"},
        {"Prismar", "PrismarUI", "PZSE", 203, "items", {"なし", "SWOP コート紙", "ユーロスケール"}},
        {"Prismar", "RGBCustomSetup", "RGBs", 101, "text", "ガンマ"},
        {"Foldana", "Print", "Ttle", 1010, "text", "製本マージン: "},
        {"Quilbo", "Print", "Cntl", 102, "items", {"自動", "トレイ 1", "トレイ 2", "手差し"}},
        {"Quilbo", "Page Range", "QBui", 402, "title", "用紙の色"}}},
      {"Icelandic, ISO Latin 1",
       "Tovak-Icelandic.ppd",
       {{"Prismar", "Birtuþáttur", "Ljósara"},
        {"Prismar", "Sameina litaskil", "Aðskilin"},
        {"Prismar", "Samsett yfirprentun", "Kveikt"},
        {"Prismar", "Hermunaraðferð", "Fljótleg"},
        {"Foldana", "Spássía bæklings", "10.00  mm"},
        {"Notavo", "Lykilorð deildar", "••••••••••"},
        {"Quilbo", "Pappírsstærð", "A4 (210 × 297 mm)"}},
       {{"Prismar", "Print", "Cntl", 103, "title", "Birtuþáttur: "},
        {"Prismar", "Print", "Cntl", 305, "title", "Sameina litaskil"},
        {"Prismar", "PrismarUI", "PZSE", 203, "items", {"Ekkert", "SWOP húðaður", "Evrópukvarði"}},
        {"Prismar", "RGBCustomSetup", "RGBs", 102, "text", "Hvítpunktur"},
        {"Quilbo", "Print", "Cntl", 101, "items", {"A4 (210 × 297 mm)", "US bréf (216 × 279 mm)", "A3 (297 × 420 mm)"}}}},
  };
  SampleServers servers;
  std::string script = dir + "/every.ui";
  std::ofstream(script) << kEveryPane;
  for (const Printer& p : printers) {
    SCOPED_TRACE(p.name);
    std::string printer = dir + "/" + p.ppd;
    std::string home = printer + ".home";
    ASSERT_EQ(system(("mkdir -p '" + printer + "'").c_str()), 0);
    std::string ppd = printer + "/Tovak-Sample.ppd";  // the printer of the sample home's list
    ASSERT_EQ(system(("cp '" + SharedTestData(p.ppd) + "' '" + ppd + "'").c_str()), 0);
    ASSERT_TRUE(CopySampleHome(home));
    std::vector<std::string> args = {"--ppd", ppd, "--home", home, "--ui", script};
    for (const char* pane : {"Foldana", "Glidex", "Notavo", "Statra", "Prismar", "Quilbo"})
      args.insert(args.begin() + 2, Pane(pane));
    json doc = CallJson(args);
    ASSERT_EQ(doc.size(), 6u);
    for (const json& run : doc) {
      EXPECT_FALSE(run.contains("uiError")) << run["bundle"] << ": " << run["uiError"];
      for (const std::string& text : Texts(run)) EXPECT_EQ(text.find("Translati"), std::string::npos) << text;
    }
    for (const Row& r : p.rows) EXPECT_EQ(SummaryValue(RunOf(doc, r.pane), r.title), r.value) << r.title;
    for (const Shown& s : p.shown) {
      json c = Control(RunOf(doc, s.pane), s.window, s.signature, s.id);
      ASSERT_FALSE(c.is_null()) << s.window << " " << s.signature << " " << s.id;
      EXPECT_EQ(s.key == "items" ? Items(c) : c[s.key], s.expected) << c;
    }
  }
}

// Two-way, the color pane names the server's color setup as the server
// does: in Hebrew here, also a heading too long for its 256-byte buffer,
// which keeps its start up to a whole character.
TEST_F(HostRun, ServerNamesInHebrewShowAsTheirCharactersInTheColorPane) {
  const std::string simulation = "\u05D4\u05D3\u05DE\u05D9\u05D9\u05EA CMYK";
  std::string longSimulation = simulation + " ";
  for (int i = 0; i < 130; ++i) longSimulation += "\u05D0";  // 18 + 261 bytes
  struct Case {
    const char* name;
    std::string heading;  // the server's name for *ZKSimulation
    std::string shown;    // its summary title
  } const cases[] = {
      {"short", simulation, simulation},
      {"longer than 255 bytes", longSimulation, longSimulation.substr(0, 18 + 118 * 2)},
  };
  const std::string list = ReadFile(SharedTestData("servers-hebrew.plist"));
  const std::string entry = "<string>" + simulation + "</string>";
  ASSERT_NE(list.find(entry), std::string::npos);
  std::string script = dir + "/two-way.ui";
  std::ofstream(script) << "pane Prismar\n"
                           "waitcmd ZKFe 5000\n"
                           "toggle bidi 10\n"
                           "waitcmd ZKFe 5000\n"
                           "click sRd1 302\n"
                           "click Cntl 108\n"
                           "window PrismarUI\n"
                           "list\n"
                           "click 'ok  ' 0\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string servers = dir + "/servers-" + c.name + ".plist";
    std::string text = list;
    text.replace(text.find(entry), entry.size(), "<string>" + c.heading + "</string>");
    std::ofstream(servers) << text;
    ScopedEnv hebrew("ZKI_TESSEL_SERVERS", servers);
    std::string printer = dir + "/" + c.name;
    ASSERT_EQ(system(("mkdir -p '" + printer + "'").c_str()), 0);
    std::string ppd = printer + "/Tovak-Sample.ppd";
    ASSERT_EQ(system(("cp '" + kSamplePPD + "' '" + ppd + "'").c_str()), 0);
    ASSERT_TRUE(CopySampleHome(printer + "/home"));
    json doc = CallJson({"--ppd", ppd, Pane("Prismar"), "--home", printer + "/home", "--ui", script});
    ASSERT_EQ(doc.size(), 1u);
    const json& run = doc[0];
    EXPECT_FALSE(run.contains("uiError")) << run["uiError"];
    for (const std::string& t : Texts(run)) EXPECT_EQ(t.find("Translati"), std::string::npos) << t;

    EXPECT_EQ(SummaryValue(run, c.shown), "SWOP \u05DE\u05E6\u05D5\u05E4\u05D4");
    EXPECT_EQ(SummaryValue(run, "\u05E4\u05E8\u05D5\u05E4\u05D9\u05DC \u05E4\u05DC\u05D8"),
              "\u05E0\u05D9\u05D9\u05E8 \u05E8\u05D2\u05D9\u05DC");
    json heading = Control(run, "PrismarUI", "PZSE", 103);
    ASSERT_FALSE(heading.is_null());
    EXPECT_EQ(std::string(heading["text"]).rfind(simulation, 0), 0u) << heading;
    EXPECT_EQ(Items(Control(run, "PrismarUI", "PZSE", 203)),
              json({"\u05DC\u05DC\u05D0", "SWOP \u05DE\u05E6\u05D5\u05E4\u05D4",
                    "\u05E1\u05D5\u05DC\u05DD \u05D0\u05D9\u05E8\u05D5\u05E4\u05D9",
                    "GRACoL \u05DE\u05E6\u05D5\u05E4\u05D4"}));
    EXPECT_EQ(Control(run, "PrismarUI", "BIrb", 61)["title"], "\u05D4\u05D3\u05DE\u05D9\u05D4 \u05DE\u05DC\u05D0\u05D4");
  }
}

// Print settings the color and job-notes panes saved before the system
// encoding was UTF-8 (Mac Roman then; tests/Host/data/icelandic-settings.*):
// the choices, the PPD's names and the typed note read back the same.
TEST_F(HostRun, SettingsSavedInMacRomanReadBackTheSame) {
  SampleServers servers;
  std::string ppd = dir + "/Tovak-Sample.ppd";
  std::string settings = dir + "/settings.plist";
  const std::string data = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/icelandic-settings";
  ASSERT_EQ(system(("cp '" + data + ".ppd' '" + ppd + "' && cp '" + data + ".plist' '" + settings + "'").c_str()), 0);
  ASSERT_TRUE(CopySampleHome(dir + "/home"));
  json doc = CallJson({"--ppd", ppd, Pane("Prismar"), Pane("Notavo"), "--home", dir + "/home", "--settings", settings});
  ASSERT_EQ(doc.size(), 2u);
  for (const json& run : doc)
    for (const std::string& t : Texts(run)) EXPECT_EQ(t.find("Translati"), std::string::npos) << t;
  const json& color = doc[0];
  EXPECT_EQ(SummaryValue(color, "Print Mode"), "Expert Color");
  EXPECT_EQ(SummaryValue(color, "Birtuþáttur"), "Ljósara");
  EXPECT_EQ(SummaryValue(color, "Sameina litaskil"), "Sameinuð");
  EXPECT_EQ(SummaryValue(color, "Samsett yfirprentun"), "Slökkt");
  EXPECT_EQ(SummaryValue(color, "CMYK-hermun"), "SWOP húðaður");
  EXPECT_EQ(SummaryValue(doc[1], "Fyrirmæli"), "Café ö");
}
