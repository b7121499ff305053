// The host program as a process: with --json its standard output is one
// JSON document, even when the panes and the libraries print lines of their
// own there (the text converter does for every UTF-8 PPD); those lines go
// to standard error instead.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string kUTF8PPD = std::string(ZKI_TEST_DATA_DIR) + "/Host/data/utf8.ppd";
const std::string kTestPane = std::string(ZKI_TEST_BUNDLES_DIR) + "/TestPane.plugin";
const char kConverterLine[] = "CFStringGetMostCompatibleMacStringEncoding theEncoding = ";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Process {
  int status = -1;
  std::string out, err;
};

// Runs pdehost with the arguments, its two output streams kept apart.
Process Pdehost(const std::vector<std::string>& args) {
  char pattern[] = "/tmp/zki-pdehost-XXXXXX";
  Process p;
  if (mkdtemp(pattern) == nullptr) return p;
  std::string dir = pattern;
  std::string command = "'" + std::string(ZKI_PDEHOST) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + dir + "/out' 2>'" + dir + "/err' </dev/null";
  int raw = system(command.c_str());
  p.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  p.out = ReadFile(dir + "/out");
  p.err = ReadFile(dir + "/err");
  unlink((dir + "/out").c_str());
  unlink((dir + "/err").c_str());
  rmdir(dir.c_str());
  return p;
}

TEST(HostProcess, JsonOutputIsOneDocumentForAUTF8PPD) {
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
    if (doc.is_array()) {
      ASSERT_EQ(doc.size(), 1u);
      EXPECT_EQ(doc[0]["initialize"], 0);
      if (doc[0]["jobTicket"]["path"].is_string())
        unlink(doc[0]["jobTicket"]["path"].get<std::string>().c_str());
    } else {
      EXPECT_EQ(doc["header"]["ModelName"], "ZKI Tovak Größe");
    }
  }

  // Text output keeps the line where it always was.
  Process text = Pdehost({"model", kUTF8PPD});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find(kConverterLine), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\"Über die lange Kante\""), std::string::npos) << text.out;
}

}  // namespace
