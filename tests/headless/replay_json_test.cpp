// SPDX-License-Identifier: MIT
// The replay tool's report as JSON, and its run on a script read as a stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "numbers/number_format.h"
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
  EXPECT_EQ(json.rfind("{\n  \"schema\": " + std::to_string(replay_json_schema) +
                           ",\n  \"option\": null,\n  \"rows\": [\n",
                       0),
            0u)
      << json;
  EXPECT_NE(json.find("\n  \"numbers\": [\n    {\"row\": 5, \"column\": 32, \"kind\": "
                      "\"double\", \"text\": \" 24\", \"value\": \"24\"}\n  ],\n"),
            std::string::npos)
      << json;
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

// Every option that prints a result, and the three kinds: each number the
// screen shows where the screen shows its text, the text the number's own,
// and the value one that reads back as the stored number.
TEST(ReplayJson, ListsTheNumbersOnTheScreenWithValuesThatReadBack) {
  const struct {
    const char* script;
    std::vector<NumberKind> kinds;
  } cases[] = {
      {"a0.5<Enter>12<Enter>", {NumberKind::double_precision}},
      {"b3<Enter>1e20<Enter>", {NumberKind::double_precision}},
      {"c7<Enter>-0.003<Enter>", {NumberKind::double_precision}},
      {"d2<Enter>1.5<Enter>", {NumberKind::double_precision}},
      {"e1<Enter>3<Enter>", {NumberKind::double_precision}},
      {"f2<Enter>3<Enter>", {NumberKind::double_precision}},
      {"g10<Enter>20<Enter>0<Enter>", {NumberKind::double_precision}},
      {"h10<Enter>20<Enter>0<Enter>", {NumberKind::double_precision}},
      {"im10<Enter>20<Enter>0<Enter>", {NumberKind::double_precision}},
      {"jn10<Enter>20<Enter>0<Enter>", {NumberKind::double_precision}},
      {"k1000<Enter>0.000001<Enter>", {NumberKind::double_precision}},
      {"l1000<Enter>0.3<Enter>", {NumberKind::double_precision}},
      {"m1000<Enter>1000<Enter>", {NumberKind::double_precision}},
      {"n1000<Enter>1000<Enter>", {NumberKind::double_precision}},
      {"o1000<Enter>1000<Enter>", {NumberKind::integer}},
      {"p1000<Enter>1000<Enter>", {NumberKind::double_precision}},
      {"qp-3<Enter>", {NumberKind::single_precision, NumberKind::single_precision}},
      {"qv25<Enter>", {NumberKind::single_precision, NumberKind::single_precision}},
      {"r111<Enter>2<Enter>3<Enter>", {NumberKind::single_precision}},
      {"r21<Enter>1<Enter>2<Enter>", {NumberKind::single_precision}},
      {"", {}},                           // the menu
      {"a0.5<Enter>12<Enter> ", {}},      // back at the menu
      {"d1D300<Enter>1D300<Enter>", {}},  // the overflow report, no result
  };
  for (const auto& c : cases) {
    const ReplayRun run = replay(c.script);
    const std::vector<PrintedNumber> numbers = run.console->shown_numbers();
    std::vector<NumberKind> kinds;
    for (const PrintedNumber& n : numbers) {
      kinds.push_back(n.kind);
      const std::string row = row_text(run.device->display(), n.row);
      EXPECT_EQ(row.substr(static_cast<std::size_t>(n.column - 1), n.text.size()), n.text)
          << c.script << ": the screen's row " << n.row << ": " << row;
      const std::string value = round_trip_text(n.kind, n.value);
      switch (n.kind) {
        case NumberKind::double_precision:
          EXPECT_EQ(format_number(n.value), n.text) << c.script;
          EXPECT_EQ(std::strtod(value.c_str(), nullptr), n.value) << c.script << " " << value;
          break;
        case NumberKind::single_precision:
          EXPECT_EQ(format_number(static_cast<float>(n.value)), n.text) << c.script;
          EXPECT_EQ(std::strtof(value.c_str(), nullptr), static_cast<float>(n.value))
              << c.script << " " << value;
          break;
        case NumberKind::integer:
          EXPECT_EQ(format_number(static_cast<std::int16_t>(n.value)), n.text) << c.script;
          EXPECT_EQ(value, std::to_string(static_cast<int>(n.value))) << c.script;
          break;
      }
    }
    EXPECT_EQ(kinds, c.kinds) << c.script;
  }
}

TEST(ReplayJson, RoundTripTextsAreTheShortestThatReadBack) {
  const struct {
    NumberKind kind;
    double value;
    const char* text;
  } cases[] = {
      {NumberKind::double_precision, 0.1, "0.1"},
      {NumberKind::double_precision, 1e20, "1e+20"},
      {NumberKind::double_precision, 0.24014336917562723, "0.24014336917562723"},
      {NumberKind::double_precision, -0.0, "-0"},
      {NumberKind::double_precision, 5e-324, "5e-324"},
      {NumberKind::single_precision, static_cast<double>(0.1f), "0.1"},
      {NumberKind::single_precision, static_cast<double>(16777216.0f), "16777216"},
      {NumberKind::integer, -32768, "-32768"},
      {NumberKind::double_precision, std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip_text(c.kind, c.value), c.text) << c.text;
}

// One line of JSON after each option that ends, with the option's letter and
// its result: in one run, as the script goes on to the next option.
TEST(ReplayJson, WritesALineAfterEachOptionThatEnds) {
  std::stringbuf bytes("a0.5<Enter>12<Enter> qv25<Enter>  b3<Enter>6<Enter> x");
  std::vector<std::string> lines;
  std::string letters;
  const ReplayRun run = replay(bytes, [&](const ReplayRun& r, char letter) {
    letters += letter;
    lines.push_back(replay_json(r, {.one_line = true}, letter));
  });
  ASSERT_TRUE(run.end);
  EXPECT_EQ(letters, "AQB");
  ASSERT_EQ(lines.size(), 3u);
  // The decibel screen ends on its table, its last result cleared away.
  const char* results[] = {"\"text\": \" 24\"", "\"numbers\": [], ", "\"value\": \"2\""};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.rfind(std::string("{\"schema\": 2, \"option\": \"") + letters[i] + "\", ", 0),
              0u)
        << line;
    EXPECT_NE(line.find(results[i]), std::string::npos) << line;
    EXPECT_NE(line.find("\"ending\": null}"), std::string::npos) << line;
  }
  // The same object as the pretty one, but for the line breaks and indents.
  const ReplayRun a = replay("a0.5<Enter>12<Enter>");
  std::string pretty = replay_json(a);
  std::string flat;
  for (std::size_t i = 0; i < pretty.size(); ++i) {
    if (pretty[i] != '\n') {
      flat += pretty[i];
    } else {
      while (i + 1 < pretty.size() && pretty[i + 1] == ' ') ++i;
      if (!flat.empty() && flat.back() == ',') flat += ' ';
    }
  }
  EXPECT_EQ(replay_json(a, {.one_line = true}), flat + "\n");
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
