// The command line, answered before the program starts.
#include "menu/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vx {
namespace {

struct Answer {
  std::optional<int> status;
  std::string out, err;
};

Answer answer(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "voltamperix");
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Answer a;
  a.status = answer_command_line(static_cast<int>(arguments.size()), arguments.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  a.out.assign(out_text, out_size);
  a.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return a;
}

TEST(CommandLine, NoArgumentsStartTheProgram) {
  const Answer a = answer({});
  EXPECT_FALSE(a.status);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputWithStatus0) {
  const Answer version = answer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "VoltAmperix 1.1\n");
  EXPECT_EQ(version.err, "");

  const Answer help = answer({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: voltamperix [--help | --version]\n", 0), 0u);
  for (const char* must : {"Ctrl+Alt+C", "Ctrl+Break", "man voltamperix"})
    EXPECT_NE(help.out.find(must), std::string::npos) << must;
}

TEST(CommandLine, AnythingElseIsOneLineOnStandardErrorWithStatus1) {
  const struct {
    std::vector<const char*> arguments;
    const char* err;
  } cases[] = {
      {{"-h"}, "voltamperix: unknown argument \"-h\" (try voltamperix --help)\n"},
      {{""}, "voltamperix: unknown argument \"\" (try voltamperix --help)\n"},
      {{"--help", "x"}, "voltamperix: unknown argument \"x\" (try voltamperix --help)\n"},
      {{"--version", "--help"}, "voltamperix: --help and --version each stand alone\n"},
  };
  for (const auto& c : cases) {
    const Answer a = answer(c.arguments);
    EXPECT_EQ(a.status, 1) << c.err;
    EXPECT_EQ(a.out, "") << c.err;
    EXPECT_EQ(a.err, c.err);
  }
}

}  // namespace
}  // namespace vx
