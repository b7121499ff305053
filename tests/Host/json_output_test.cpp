// The host program as a process: its standard output carries its report
// alone (with --json one JSON document), also when the libraries print
// diagnostic lines (the text converter does for every UTF-8 PPD, when
// ZKI_DEBUG asks for them); those go to standard error. Without ZKI_DEBUG
// the panes and the libraries print nothing: the demo's standard error
// stays empty.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"
#include "zki_debug_lines.h"

namespace {

const std::string kUTF8PPD = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/utf8.ppd";
const std::string kTestPane = std::string(ZKI_TEST_BUNDLES_DIR) + "/TestPane.plugin";
const char kConverterLine[] = "text converter: a UTF-8 PPD's strings are read in text encoding ";

TEST(HostProcess, StandardOutputCarriesTheReportAloneForAUTF8PPD) {
  ScopedDebugLines debug(true);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"model", {"model", kUTF8PPD, "--json"}},
      {"model with PostScript", {"model", "--json", kUTF8PPD, "--postscript"}},
      {"run", {"run", "--ppd", kUTF8PPD, kTestPane, "--json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Process p = Pdehost(c.args);
    ASSERT_EQ(p.status, 0) << p.err;
    nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << p.out;
    // The converter's line, asked for, is on standard error.
    EXPECT_NE(p.err.find(kConverterLine), std::string::npos) << p.err;
    if (doc.is_array()) {
      ASSERT_EQ(doc.size(), 1u);
      EXPECT_EQ(doc[0]["initialize"], 0);
    } else {
      EXPECT_EQ(doc["header"]["ModelName"], "ZKI Tovak Größe");
    }
  }

  // So does text output.
  struct TextCase {
    const char* name;
    std::vector<std::string> args;
    const char* report;
  } texts[] = {
      {"model", {"model", kUTF8PPD}, "    * Aus \"Aus\"\n      Lang \"Über die lange Kante\"\n"},
      {"run", {"run", "--ppd", kUTF8PPD, kTestPane}, "  Initialize: 0 (flags 0)\n"},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.name);
    Process p = Pdehost(c.args);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out.find(kConverterLine), std::string::npos) << p.out;
    EXPECT_NE(p.err.find(kConverterLine), std::string::npos) << p.err;
    EXPECT_NE(p.out.find(c.report), std::string::npos) << p.out;
  }
}

// The demo's dialog (every pane, samples/demo.ui, the sample servers and a
// copy of the sample home) prints nothing but its report: the panes' and the
// libraries' diagnostic lines (the trays and colorants the printer
// information reads, the image-shift offsets it clamps, ...) come only when
// ZKI_DEBUG asks for them (set, and neither empty nor 0), on standard error,
// each naming who prints it and what its values are.
TEST(HostProcess, TheDemoDialogIsQuietUnlessAskedFor) {
  const std::string root = std::string(ZKI_TEST_DATA_DIR) + "/..";
  zki_test::TempDir scratch;
  const std::string home = scratch / "home";
  ASSERT_TRUE(CopySampleHome(home));
  std::vector<std::string> args = {"run", "--ppd", root + "/samples/Tovak-Sample.ppd"};
  for (const char* pane : {"Foldana", "Glidex", "Notavo", "Prismar", "Quilbo", "Statra"}) args.push_back(Pane(pane));
  args.insert(args.end(), {"--ui", root + "/samples/demo.ui", "--home", home, "--json"});
  SampleServers servers;
  struct Case {
    std::optional<std::string> value;  // of ZKI_DEBUG; none: not set
    bool debug;
  } cases[] = {{std::nullopt, false}, {"", false}, {"0", false}, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? "ZKI_DEBUG=\"" + *c.value + "\"" : "no ZKI_DEBUG");
    bool debug = c.debug;
    Process p;
    {
      zki_test::ScopedEnv lines("ZKI_DEBUG", c.value);
      p = Pdehost(args);
    }
    ASSERT_EQ(p.status, 0) << p.err;
    nlohmann::json doc = nlohmann::json::parse(p.out, nullptr, false);
    ASSERT_TRUE(doc.is_array() && doc.size() == 6u) << p.out;
    for (const auto& pane : doc) EXPECT_FALSE(pane.contains("uiError")) << pane["uiError"];
    if (!debug) {
      EXPECT_EQ(p.err, "");
    } else {
      for (const char* line :
           {"Statra: tray 1 read from the server: \"Tray 1\", media \"Plain\", capacity 100, level 80\n",
            "Statra: colorant 4 read from the server: \"ATTR_VPMCV9\", capacity 200, level 50\n",
            "Statra: label of tray row 3 laid out: \"Tray 3 (Transparency)\"\n",
            "Glidex: front Y offset given \" 0.00\", within its limits \" 0.00\"\n",
            "Notavo: network interface's hardware address (for the user-authentication token): "})
        EXPECT_NE(p.err.find(line), std::string::npos) << line << " in\n" << p.err;
    }
  }
}

}  // namespace
