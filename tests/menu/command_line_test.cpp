// SPDX-License-Identifier: MIT
// The command line, answered before the program starts.
#include "menu/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/terminal_help.h"
#include "windows/console_help.h"

namespace vx {
namespace {

// Runs the command line's answer against streams in memory and compares the exit status and both
// outputs with the expected text. The helper answer() supplies the program name, calls
// answer_command_line and copies what was written into an Answer. Ownership of the output stream
// depends on the result: with a status it has been closed by the call, without one the caller
// still has to close it. The last test bypasses the helper, since it needs output streams whose
// writes fail.
struct Answer {
  // Empty means that the program should go on and start; a value is the exit status to end with.
  std::optional<int> status;
  std::string out, err;
};

// The arguments come without the program name, which is put in front here as argv[0]. answer({})
// therefore passes a count of 1.
Answer answer(std::vector<const char*> arguments, const PlatformHelp& platform = terminal_help) {
  arguments.insert(arguments.begin(), "voltamperix");
  char* out_text = nullptr;
  char* err_text = nullptr;
  std::size_t out_size = 0, err_size = 0;
  // open_memstream sets the buffer pointer and the size when the stream is flushed or closed. Both
  // streams must be closed before the texts are read below.
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  Answer a;
  a.status =
      answer_command_line(static_cast<int>(arguments.size()), arguments.data(), platform, out, err);
  if (!a.status) std::fclose(out);  // with a status the answer closed it
  std::fclose(err);
  // Copied by size before the buffers are freed; they belong to the caller of open_memstream.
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
  // rfind with position 0 can match at the start only, so this checks that the help begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("Usage: voltamperix [--help | --version]\n", 0), 0u);
}

// Each platform's help names what that platform has, and nothing of the other.
TEST(CommandLine, HelpSpeaksOfThePlatform) {
  // The searches are case-sensitive and literal. "man " has a trailing blank so that it finds the
  // manual page command but not "The manual:", which both helps contain.
  const struct {
    const char* platform_name;
    const PlatformHelp& platform;
    std::vector<const char*> has, lacks;
  } cases[] = {
      {"terminal",
       terminal_help,
       {"in a terminal of at least", "Ctrl+Alt+C", "Ctrl+Break", "SIGINT", "man voltamperix\n"},
       {"console window", ".exe", "voltamperix.txt"}},
      {"windows",
       console_help,
       {"in a console window of at least", "Ctrl+Break ends a line entry", "Ctrl+Alt+C",
        "Ctrl+C is an ordinary key", "The manual: voltamperix.txt, next to voltamperix.exe\n"},
       {"man ", "SIGINT", "signal", "terminal", "TERM", "kill"}},
  };
  for (const auto& c : cases) {
    const Answer help = answer({"--help"}, c.platform);
    EXPECT_EQ(help.status, 0) << c.platform_name;
    for (const char* must : c.has)
      EXPECT_NE(help.out.find(must), std::string::npos) << c.platform_name << ": " << must;
    for (const char* must_not : c.lacks)
      EXPECT_EQ(help.out.find(must_not), std::string::npos) << c.platform_name << ": " << must_not;
    // The shared part stays whole around the platform's paragraph.
    EXPECT_NE(help.out.find("  --version  show the name and version and exit\n\n"),
              std::string::npos)
        << c.platform_name;
    EXPECT_NE(help.out.find(".\n\nThe manual: "), std::string::npos) << c.platform_name;
    // Walks the help newline by newline; end - from is the length of a line without its newline.
    // Each line may have 79 characters at most, one less than an 80-column row.
    for (std::size_t from = 0, end; (end = help.out.find('\n', from)) != std::string::npos;
         from = end + 1)
      EXPECT_LE(end - from, 79u) << c.platform_name << ": " << help.out.substr(from, end - from);
  }
}

// An unknown argument is named even behind a valid one, as the x after --help. Two known arguments
// together get a different message, and in each case standard output stays empty.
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

// An answer that does not reach its reader is a failure: a full disk, a
// standard output closed before the program started.
TEST(CommandLine, AFailedWriteIsStatus1WithTheReason) {
  // Every write to /dev/full fails with "No space left on device". The stream buffers, so a short
  // answer may meet the error no earlier than at the flush or close, and the result of that step
  // counts too.
  const auto full_disk = [] { return std::fopen("/dev/full", "w"); };
  const auto closed = [] {
    // The stream's descriptor gone from under it, as with `>&-`.
    std::FILE* f = std::fopen("/dev/null", "w");
    ::close(::fileno(f));
    return f;
  };
  const struct {
    const char* argument;
    // The unary + in the table turns each lambda, which captures nothing, into this plain function
    // pointer, so both openers fit one field.
    std::FILE* (*open)();
    const char* err;
  } cases[] = {
      {"--version", +full_disk, "voltamperix: write error: No space left on device\n"},
      {"--help", +full_disk, "voltamperix: write error: No space left on device\n"},
      {"--version", +closed, "voltamperix: write error: Bad file descriptor\n"},
      {"--help", +closed, "voltamperix: write error: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    // Each case opens a stream of its own, because the call below closes it. Closing it here again
    // would be undefined behaviour.
    std::FILE* out = c.open();
    ASSERT_NE(out, nullptr);
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = open_memstream(&err_text, &err_size);
    const char* arguments[] = {"voltamperix", c.argument};
    EXPECT_EQ(answer_command_line(2, arguments, terminal_help, out, err), 1) << c.argument;
    // The close comes before the comparison, since err_text and err_size are valid only after it.
    std::fclose(err);
    EXPECT_EQ(std::string(err_text, err_size), c.err) << c.argument;
    std::free(err_text);
  }
}

}  // namespace
}  // namespace vx
