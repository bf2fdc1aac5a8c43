// SPDX-License-Identifier: MIT
// Whole-program cases kept as data: each file under tests/e2e holds a key
// script and the screen report the replay tool must give for it.
//
//   # comment lines
//   options: --attrs        (optional)
//   keys:
//   <key script, any number of lines>
//   screen:
//   <the report, exactly>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless/replay.h"

namespace vx {
namespace {

struct Case {
  std::string name;
  std::string script;
  std::string expected;
  ReplayReportOptions options;
};

Case read_case(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  Case c;
  c.name = path.stem().string();
  std::string line;
  enum { head, keys, screen } part = head;
  while (std::getline(content, line)) {
    if (part == head) {
      if (line == "keys:")
        part = keys;
      else if (line == "options: --attrs")
        c.options.attributes = true;
    } else if (part == keys) {
      if (line == "screen:")
        part = screen;
      else
        c.script += line + "\n";
    } else {
      c.expected += line + "\n";
    }
  }
  return c;
}

std::vector<std::filesystem::path> case_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VX_E2E_CASES))
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Shows the lines that differ, so that a failure reads like a diff.
std::string differences(const std::string& expected, const std::string& actual) {
  const auto e = lines_of(expected), a = lines_of(actual);
  std::string out;
  for (std::size_t n = 0; n < std::max(e.size(), a.size()); ++n) {
    const std::string el = n < e.size() ? e[n] : "<none>";
    const std::string al = n < a.size() ? a[n] : "<none>";
    if (el != al)
      out += "line " + std::to_string(n + 1) + "\n  expected: [" + el + "]\n  actual:   [" + al +
             "]\n";
  }
  return out;
}

class EndToEnd : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(EndToEnd, ScriptGivesTheScreen) {
  const Case c = read_case(GetParam());
  ASSERT_FALSE(c.expected.empty()) << "the case has no screen: " << GetParam();
  const std::string actual = replay_report(replay(c.script), c.options);
  EXPECT_EQ(actual, c.expected) << differences(c.expected, actual);
  // The replay tool reads its script as a stream, as the program comes to it.
  std::stringbuf script(c.script);
  const std::string streamed = replay_report(replay(script), c.options);
  EXPECT_EQ(streamed, c.expected) << "read as a stream:\n" << differences(c.expected, streamed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEnd, ::testing::ValuesIn(case_files()), [](const auto& case_info) {
      // The folder and the file, so that two folders'
      // cases of one name stay apart.
      std::string name =
          std::filesystem::relative(case_info.param, VX_E2E_CASES).replace_extension().string();
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace vx
