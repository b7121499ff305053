// scripts/demo and scripts/test as a user runs them, in a copy of the
// checkout's scripts with the tools they call (cmake, ctest, the package
// check, pdehost) replaced by stand-ins that write down how they were
// called: the demo runs pdehost in the caller's folder, and both scripts
// configure build/ alike, so that the second reuses what the first built.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_process.h"

namespace {

class HostScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zki-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    checkout = dir + "/checkout";
    std::string scripts = std::string(ZKI_TEST_DATA_DIR) + "/../scripts";
    Write(dir + "/bin/cmake",
          "echo \"$*\" >> '" + dir + "/cmake.log'\n"
          "while [ $# -gt 0 ]; do [ \"$1\" = -B ] && mkdir -p \"$2\"; shift; done\n");
    Write(dir + "/bin/ctest", "exit 0\n");
    Write(checkout + "/scripts/deps", "exit 0\n");
    Write(checkout + "/build/Host/pdehost", "{ pwd; printf '%s\\n' \"$@\"; } > '" + dir + "/pdehost.log'\n");
    Write(checkout + "/build/bundles/Glidex.plugin/Contents/MacOS/Glidex", "");
    ASSERT_EQ(Shell("mkdir -p '" + checkout + "/samples/home' '" + dir + "/caller' && cp '" + scripts + "/demo' '" +
                    scripts + "/test' '" + scripts + "/configure' '" + checkout + "/scripts/'"),
              0);
  }
  void TearDown() override { ASSERT_EQ(Shell("rm -rf '" + dir + "'"), 0); }

  static void Write(const std::string& path, const std::string& body) {
    ASSERT_EQ(Shell("mkdir -p \"$(dirname '" + path + "')\""), 0);
    std::ofstream(path) << "#!/usr/bin/env bash\n" << body;
    chmod(path.c_str(), 0755);
  }
  static int Shell(const std::string& command) { return system(command.c_str()); }
  // Runs a script of the copied checkout from the caller's folder, with the
  // stand-ins first on the path.
  int Script(const std::string& name, const std::string& args = std::string()) {
    return Shell("cd '" + dir + "/caller' && PATH='" + dir + "/bin':\"$PATH\" bash '" + checkout + "/scripts/" + name +
                 "' " + args + " >/dev/null 2>&1");
  }
  std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir + "/" + file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // How the scripts configured build/ (not build-asan/ nor build-tsan/).
  std::vector<std::string> BuildConfigurations() {
    std::vector<std::string> found;
    for (const std::string& line : Lines("cmake.log")) {
      std::istringstream words(line);
      for (std::string word, previous; words >> word; previous = word)
        if (previous == "-B" && word == checkout + "/build") found.push_back(line);
    }
    return found;
  }

  std::string dir, checkout;
};

TEST_F(HostScripts, DemoRunsPdehostInTheCallersFolder) {
  ASSERT_EQ(Script("demo", "--ui my.ui --settings s.plist"), 0);
  std::vector<std::string> call = Lines("pdehost.log");
  ASSERT_FALSE(call.empty());
  EXPECT_EQ(call[0], dir + "/caller");
  // The caller's relative paths reach pdehost as they were given.
  std::string args;
  for (size_t i = 1; i < call.size(); ++i) args += call[i] + " ";
  EXPECT_NE(args.find("--ui my.ui --settings s.plist "), std::string::npos) << args;
}

TEST_F(HostScripts, DemoAndTestConfigureBuildAlike) {
  ASSERT_EQ(Script("demo"), 0);
  ASSERT_EQ(Script("test"), 0);
  std::vector<std::string> build = BuildConfigurations();
  ASSERT_EQ(build.size(), 2u) << ReadFile(dir + "/cmake.log");
  EXPECT_EQ(build[0], build[1]);
  // CI's check that the tree builds without warnings.
  EXPECT_NE(build[0].find("-DZKI_WERROR=ON"), std::string::npos) << build[0];
}

}  // namespace
