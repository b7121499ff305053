// `pdehost run --ui` typing a long text, in a program of its own: it counts
// the large blocks allocated while the script plays (large_blocks.h), which
// takes operator new and delete for the whole program.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "large_blocks.h"
#include "zki_test_support.h"

using nlohmann::json;

namespace {

const std::string kSamplePPD = std::string(ZKI_TEST_DATA_DIR) + "/../samples/Tovak-Sample.ppd";
const std::string kQuilbo = std::string(ZKI_PANE_BUNDLES_DIR) + "/Quilbo.plugin";

// `pdehost run` called in the process, with a scratch folder.
class HostRun : public ::testing::Test {
 protected:
  json CallJson(std::vector<std::string> args) {
    args.push_back("--json");
    std::ostringstream out, err;
    EXPECT_EQ(RunDialogCommand(args, out, err), 0) << err.str();
    json doc = json::parse(out.str(), nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << out.str();
    return doc;
  }

  zki_test::TempDir dir;
};

// `type` takes a long text in a time linear in its length: two hundred
// thousand characters typed into the page-range field, key by key, all
// taken and in order (past the 32767 a field's selection record can tell).
// No key copies the field's text: the blocks of the field's size (64 KiB and
// more, once the text is half typed) allocated while the script plays are a
// few, as the text grows and the report is written, where a copy a key (as
// once, when this took most of an hour for two million characters) makes a
// hundred thousand of them. Counted, not timed: a busy machine changes
// nothing.
TEST_F(HostRun, TypeTakesALongTextInOrderWithoutACopyAKey) {
  ASSERT_FALSE(dir.path().empty());
  const size_t length = 200000;
  std::string text;
  for (int i = 1; text.size() < length; ++i) text += std::to_string(i) + ",";
  std::string script = dir / "long.ui";
  std::ofstream(script) << "click Cntl 110\nwindow Quilbo\nclick QBui 303\nwindow \"Page Range\"\ntype QBui 343 \""
                        << text << "\"\nlist\n";
  json doc;
  size_t large = 0;
  {
    zki_test::LargeBlocksCounted counted;
    doc = CallJson({"--ppd", kSamplePPD, kQuilbo, "--ui", script});
    large = counted.Count();
  }
  EXPECT_LT(large, 1000u);
  ASSERT_EQ(doc.size(), 1u);
  EXPECT_FALSE(doc[0].contains("uiError")) << doc[0]["uiError"];
  ASSERT_EQ(doc[0]["listings"].size(), 1u);
  std::string field = "(none)";
  for (const json& c : doc[0]["listings"][0]["controls"])
    if (c["signature"] == "QBui" && c["id"] == 343) field = c["text"];
  EXPECT_EQ(field.size(), text.size());
  EXPECT_TRUE(field == text);
}

}  // namespace
