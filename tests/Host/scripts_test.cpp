// scripts/demo and scripts/test as a user runs them, in a copy of the
// checkout's scripts with the tools they call (cmake, ctest, the package
// check, pdehost) replaced by stand-ins that write down how they were
// called: the demo runs pdehost in the caller's folder, both scripts
// configure build/ alike, so that the second reuses what the first built,
// and show the build's progress as it goes; scripts/test's arguments select
// among the ThreadSanitizer configuration's own tests (with the real ctest,
// on test lists of the stand-in builds).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
    // A build prints what the test put in build-output and ends with the
    // status in build-status (0 when there is none).
    Write(dir + "/bin/cmake",
          "echo \"$*\" >> '" + dir + "/cmake.log'\n"
          "building=\n"
          "while [ $# -gt 0 ]; do [ \"$1\" = -B ] && mkdir -p \"$2\"; [ \"$1\" = --build ] && building=1; shift; done\n"
          "[ -z \"$building\" ] && exit 0\n"
          "cat '" + dir + "/build-output' 2>/dev/null\n"
          "exit \"$(cat '" + dir + "/build-status' 2>/dev/null || echo 0)\"\n");
    Write(dir + "/bin/ctest", "exit 0\n");
    Write(checkout + "/scripts/deps", "exit 0\n");
    Write(checkout + "/build/Host/pdehost", "{ pwd; printf '%s\\n' \"$@\"; } > '" + dir + "/pdehost.log'\n");
    Write(checkout + "/build/bundles/Glidex.plugin/Contents/MacOS/Glidex", "");
    ASSERT_EQ(Shell("mkdir -p '" + checkout + "/samples/home' '" + dir + "/caller' && cp '" + scripts + "/demo' '" +
                    scripts + "/test' '" + scripts + "/configure' '" + scripts + "/build' '" + checkout +
                    "/scripts/'"),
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
  // Its standard output and error go to the files out and err.
  int Script(const std::string& name, const std::string& args = std::string()) {
    return Shell("cd '" + dir + "/caller' && PATH='" + dir + "/bin':\"$PATH\" bash '" + checkout + "/scripts/" + name +
                 "' " + args + " >'" + dir + "/out' 2>'" + dir + "/err'");
  }
  // The same on a terminal (script(1) gives it one): what it shows there.
  std::string OnATerminal(const std::string& name) {
    std::string command = "cd '" + dir + "/caller' && PATH='" + dir + "/bin':\"$PATH\" bash '" + checkout +
                          "/scripts/" + name + "'";
    Shell("script -qec \"" + command + "\" /dev/null >'" + dir + "/tty' 2>&1 </dev/null");
    return ReadFile(dir + "/tty");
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

// The first build takes minutes: it shows how far it is, a line per step
// when standard error is not a terminal, one line updated in place on a
// terminal, while the whole log goes to build/build.log; a build that fails
// shows its end and the log's path.
TEST_F(HostScripts, BuildsShowTheirProgress) {
  Write(dir + "/build-output",
        "-- Configuring done\n[ 10%] Building CXX object Platform/a.cpp.o\nScanning dependencies of target b\n"
        "[ 55%] Building CXX object Host/b.cpp.o\n[100%] Built target pdehost\n");
  for (const char* script : {"demo", "test"}) {
    SCOPED_TRACE(script);
    ASSERT_EQ(Script(script), 0);
    std::string err = ReadFile(dir + "/err");
    EXPECT_NE(err.find("[ 10%] Building CXX object Platform/a.cpp.o\n[ 55%] Building CXX object Host/b.cpp.o\n"
                       "[100%] Built target pdehost\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Scanning"), std::string::npos) << err;
    EXPECT_NE(ReadFile(checkout + "/build/build.log").find("Scanning dependencies of target b\n"), std::string::npos);
    // On a terminal: one line, rewritten.
    std::string shown = OnATerminal(script);
    EXPECT_NE(shown.find("\r\033[K[ 55%] Building CXX object Host/b.cpp.o\r\033[K[100%]"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("[ 10%] Building CXX object Platform/a.cpp.o\n"), std::string::npos) << shown;
  }

  Write(dir + "/build-output", "[ 10%] Building CXX object Platform/a.cpp.o\na.cpp:1:1: error: nothing here\n");
  Write(dir + "/build-status", "2");
  Shell("rm -f '" + dir + "/pdehost.log'");
  for (const char* script : {"demo", "test"}) {
    SCOPED_TRACE(script);
    EXPECT_NE(Script(script), 0);
    std::string err = ReadFile(dir + "/err");
    EXPECT_NE(err.find("a.cpp:1:1: error: nothing here\n"), std::string::npos) << err;
    EXPECT_NE(err.find("(whole log: " + checkout + "/build/build.log)"), std::string::npos) << err;
    EXPECT_NE(access((dir + "/pdehost.log").c_str(), F_OK), 0);  // nothing played
  }
}

// scripts/test's arguments go to ctest in every configuration; in the
// ThreadSanitizer one they select among its own tests only (those of the
// areas with worker threads, and the reader's guards), possibly none.
TEST_F(HostScripts, TestArgumentsSelectAmongEachConfigurationsOwnTests) {
  std::string ctest;
  {
    FILE* found = popen("command -v ctest", "r");
    ASSERT_NE(found, nullptr);
    char line[4096] = {0};
    if (fgets(line, sizeof line, found)) ctest = line;
    pclose(found);
    ctest.erase(ctest.find_last_not_of("\n") + 1);
  }
  ASSERT_FALSE(ctest.empty());
  Write(dir + "/bin/ctest", "exec '" + ctest + "' \"$@\"\n");
  // Each build's tests: their names and labels; each writes down where it ran.
  const std::vector<std::pair<std::string, std::string>> tests = {
      {"HostRun.PlaysTheDialog", "host"},     {"HostGoldenModel.Corpus", "host"}, {"PPDStream.LineEnds", "foundation"},
      {"StatraHostRun.Trays", "statra"},     {"UITest.Clicks", "ui"},             {"Model.Rebuilds", "ppd"}};
  for (const char* build : {"build", "build-asan", "build-tsan"}) {
    ASSERT_EQ(Shell("mkdir -p '" + checkout + "/" + build + "'"), 0);
    std::ofstream list(checkout + "/" + build + "/CTestTestfile.cmake");
    for (const auto& t : tests)
      list << "add_test(" << t.first << " sh -c \"echo " << t.first << " >> '" << dir << "/ran-" << build << "'\")\n"
           << "set_tests_properties(" << t.first << " PROPERTIES LABELS " << t.second << ")\n";
  }
  struct Case {
    const char* args;
    std::vector<std::string> all, tsan;  // what ran in build/ (and build-asan/), and in build-tsan/
  } cases[] = {
      {"", {"HostGoldenModel.Corpus", "HostRun.PlaysTheDialog", "Model.Rebuilds", "PPDStream.LineEnds",
            "StatraHostRun.Trays", "UITest.Clicks"},
       {"HostGoldenModel.Corpus", "PPDStream.LineEnds", "StatraHostRun.Trays", "UITest.Clicks"}},
      {"-R HostRun", {"HostRun.PlaysTheDialog", "StatraHostRun.Trays"}, {"StatraHostRun.Trays"}},
      {"-L host", {"HostGoldenModel.Corpus", "HostRun.PlaysTheDialog"}, {"HostGoldenModel.Corpus"}},
      {"-R 'Corpus|LineEnds' -E Line", {"HostGoldenModel.Corpus"}, {"HostGoldenModel.Corpus"}},
      {"-R Nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Shell("rm -f '" + dir + "'/ran-*");
    ASSERT_EQ(Script("test", c.args), 0) << ReadFile(dir + "/out") << ReadFile(dir + "/err");
    for (const char* build : {"build", "build-asan", "build-tsan"}) {
      std::vector<std::string> ran = Lines(std::string("ran-") + build);
      std::sort(ran.begin(), ran.end());
      EXPECT_EQ(ran, std::string(build) == "build-tsan" ? c.tsan : c.all) << build;
    }
  }
}

}  // namespace
