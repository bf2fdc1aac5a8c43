// The replay tool's report as JSON, and its run on a script read as a stream.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "support/console_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZER 1
#endif
#endif

namespace vx::testing {
namespace {

#ifdef VX_ADDRESS_SANITIZER
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ReplayJson, GivesRowsCursorBellsAndEnding) {
  // Option A with 0.5 A and 12 V, waiting for the key after its result.
  const std::string json = replay_json(replay("a0.5<Enter>12<Enter>"));
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.substr(json.size() - 2), "}\n");
  EXPECT_NE(
      json.find("\n    \"The restistor value in Ohm is = 24 " + std::string(45, ' ') + "\",\n"),
      std::string::npos)
      << json;
  EXPECT_EQ(count_of(json.substr(json.find("\"rows\": ["), json.find("]")), "\n    \""), 25u);
  EXPECT_NE(json.find("\"cursor\": {\"row\": 6, \"column\": 1, \"shape\": \"hidden\"}"),
            std::string::npos);
  EXPECT_NE(json.find("\"bells\": 0,"), std::string::npos);
  EXPECT_NE(json.find("\"ending\": null\n}"), std::string::npos) << json;
  EXPECT_EQ(json.find("colours"), std::string::npos);
}

TEST(ReplayJson, NamesEachEndingWithItsStatus) {
  EXPECT_NE(replay_json(replay("x")).find("\"ending\": {\"how\": \"normally\", \"status\": 0}"),
            std::string::npos);
  EXPECT_NE(replay_json(replay("b<Break>z"))
                .find("\"ending\": {\"how\": \"after a break report\", "
                      "\"status\": 0}"),
            std::string::npos);
}

TEST(ReplayJson, EscapesQuotesAndBackslashesOnTheScreen) {
  const std::string json = replay_json(replay("a\"\\"));
  EXPECT_NE(json.find("(Ampere)=? \\\"\\\\ "), std::string::npos) << json;
}

// The colours as the text report gives them: a hexadecimal digit a cell for
// the foreground, one for the background plus 8 when the cell blinks.
std::string json_colours_from_report(const std::string& report, int row) {
  const std::string label = (row < 10 ? " " : "") + std::to_string(row);
  const auto fg = report.substr(report.find("\n" + label + " fg ") + 7, 80);
  const auto bg = report.substr(report.find("\n" + label + " bg ") + 7, 80);
  std::string out = "\n    [";
  for (std::size_t c = 0; c < 80; ++c) {
    const int f = std::stoi(fg.substr(c, 1), nullptr, 16),
              b = std::stoi(bg.substr(c, 1), nullptr, 16);
    out += "{\"fg\": " + std::to_string(f) + ", \"bg\": " + std::to_string(b & 7) +
           ", \"blink\": " + (b & 8 ? "true" : "false") + "}" + (c < 79 ? ", " : "]");
  }
  return out;
}

TEST(ReplayJson, GivesEveryCellsColoursWithAttributes) {
  for (const char* script : {"", "q", "m"}) {  // the menu, the decibel screen, a diagram
    const ReplayRun run = replay(script);
    const std::string json = replay_json(run, {.attributes = true});
    const std::string report = replay_report(run, {.attributes = true});
    EXPECT_EQ(count_of(json, "{\"fg\": "), 25u * 80u);
    std::size_t at = json.find("\"colours\": [");
    ASSERT_NE(at, std::string::npos);
    for (int row = 1; row <= 25; ++row) {
      const std::string expected = json_colours_from_report(report, row);
      at = json.find("\n    [", at + 1);
      EXPECT_EQ(json.substr(at, expected.size()), expected) << script << " row " << row;
    }
    EXPECT_EQ(json.substr(json.size() - 9), "}]\n  ]\n}\n");
  }
}

// A script read as a stream runs as the same script given whole.
TEST(StreamedReplay, GivesTheSameRunAsTheWholeScript) {
  for (const char* script :
       {"b10<Enter>5<Enter>", "qv25<Enter><ahead>pq</ahead>", "x", "", "m1<Enter>"}) {
    std::stringbuf bytes(script);
    const ReplayRun streamed = replay(bytes);
    EXPECT_EQ(replay_report(streamed, {.attributes = true}),
              replay_report(replay(std::string_view(script)), {.attributes = true}))
        << script;
  }
}

TEST(StreamedReplay, RefusesAnErrorAfterTheProgramHasEnded) {
  std::stringbuf bytes("x<Enter>\n<Foo>");
  EXPECT_THROW(replay(bytes), ScriptError);
}

// Three million ticks, then the key that ends the program, made as they are
// read: the run must not hold them.
class EndlessTicks : public std::streambuf {
 public:
  explicit EndlessTicks(long ticks) : left_(ticks) {}

 protected:
  int_type underflow() override {
    if (left_ < 0) return traits_type::eof();
    chunk_.clear();
    for (int i = 0; i < 4096 && left_ > 0; ++i, --left_) chunk_ += "<tick>";
    if (left_ == 0) {
      chunk_ += "<Esc>";
      left_ = -1;
    }
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  long left_;
  std::string chunk_;
};

TEST(StreamedReplay, HoldsNoMoreThanOneStepOfALongScript) {
#if defined(__unix__)
  const auto peak_kb = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long before = peak_kb();
  EndlessTicks bytes(3'000'000);
  ReplayRun run = replay(bytes);
  ASSERT_TRUE(run.end);
  EXPECT_GE(run.device->now(), 3'000'000);
  // Held whole, the steps alone would take some 100 MB. (AddressSanitizer
  // keeps freed blocks aside for a while, so there the figure says nothing.)
  if (!address_sanitizer) {
    EXPECT_LT(peak_kb() - before, 16 * 1024);
  }
#else
  GTEST_SKIP() << "no peak memory figure here";
#endif
}

}  // namespace
}  // namespace vx::testing
