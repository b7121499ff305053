// The host program as a process: its standard output carries its report
// alone (with --json one JSON document), even when the panes and the
// libraries print lines of their own there (the text converter does for
// every UTF-8 PPD); those lines go to standard error instead.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host_process.h"

namespace {

const std::string kUTF8PPD = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/utf8.ppd";
const std::string kTestPane = std::string(ZKI_TEST_BUNDLES_DIR) + "/TestPane.plugin";
const char kConverterLine[] = "CFStringGetMostCompatibleMacStringEncoding theEncoding = ";

TEST(HostProcess, StandardOutputCarriesTheReportAloneForAUTF8PPD) {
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
    // The converter's line is kept, on standard error.
    EXPECT_NE(p.err.find(kConverterLine), std::string::npos) << p.err;
    RemoveJobTickets(p.out);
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
    RemoveJobTickets(p.out);
  }
}

}  // namespace
