// SPDX-License-Identifier: MIT
// The glyphs on a terminal whose character set is not UTF-8, and keys typed
// in such a character set.
#include "terminal/glyph_forms.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/cp437.h"
#include "terminal/terminal_charset.h"

// Last: its capability names are macros.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace vx {
namespace {

bool ascii_only(char32_t ch) {
  return ch < 0x80;
}
bool latin1(char32_t ch) {
  return ch < 0x100;
}
bool every_letter(char) {
  return true;
}
bool no_letter(char) {
  return false;
}

TEST(GlyphSubstitutes, LinesAndBlocksHaveLineDrawingAndEveryCodeAnAsciiStandIn) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437_glyphs[static_cast<std::size_t>(code)];
    const GlyphSubstitute& s = glyph_substitutes[static_cast<std::size_t>(code)];
    EXPECT_TRUE(s.stand_in >= 0x20 && s.stand_in < 0x7F) << code;
    if (glyph >= 0x20 && glyph < 0x7F) {
      EXPECT_EQ(static_cast<char32_t>(s.stand_in), glyph) << code;
    }
    // The box-drawing and block elements, and the black square.
    const bool line_or_block = (glyph >= 0x2500 && glyph <= 0x259F) || glyph == 0x25A0;
    EXPECT_EQ(s.line_drawing != '\0', line_or_block) << code;
  }
}

TEST(GlyphSubstitutes, EachLineGlyphDrawsAsTheLineOfItsShape) {
  // Double lines draw as single ones, every corner and tee as its own shape.
  const struct {
    const char* glyphs;
    char letter;
  } shapes[] = {
      {"─═", 'q'},   {"│║", 'x'},     {"┌╔╒╓", 'l'}, {"┐╗╕╖", 'k'}, {"└╚╘╙", 'm'},
      {"┘╝╛╜", 'j'}, {"├╠╞╟", 't'},   {"┤╣╡╢", 'u'}, {"┬╦╤╥", 'w'}, {"┴╩╧╨", 'v'},
      {"┼╬╪╫", 'n'}, {"█▄▌▐▀■", '0'}, {"▒▓", 'a'},   {"░", 'h'},
  };
  for (const auto& shape : shapes)
    for (const char code : cp437(shape.glyphs))
      EXPECT_EQ(glyph_substitutes[static_cast<unsigned char>(code)].line_drawing, shape.letter)
          << shape.glyphs;
}

TEST(GlyphForms, EachCodeTakesTheBestFormTheLocaleAndTerminalHave) {
  using Kind = GlyphForm::Kind;
  const auto utf8 = glyph_forms([](char32_t) { return true; }, every_letter);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(utf8[static_cast<std::size_t>(code)],
              (GlyphForm{Kind::own, cp437_glyphs[static_cast<std::size_t>(code)]}))
        << code;

  const auto ascii = glyph_forms(ascii_only, every_letter);
  const auto latin = glyph_forms(latin1, every_letter);
  const auto bare = glyph_forms(ascii_only, no_letter);
  const struct {
    int code;
    GlyphForm in_ascii, in_latin1, without_line_drawing;
  } cases[] = {
      {'A', {Kind::own, U'A'}, {Kind::own, U'A'}, {Kind::own, U'A'}},
      {20, {Kind::stand_in, U'P'}, {Kind::own, U'¶'}, {Kind::stand_in, U'P'}},
      {230, {Kind::stand_in, U'u'}, {Kind::own, U'µ'}, {Kind::stand_in, U'u'}},
      {251, {Kind::stand_in, U'V'}, {Kind::stand_in, U'V'}, {Kind::stand_in, U'V'}},
      {196, {Kind::line_drawing, U'q'}, {Kind::line_drawing, U'q'}, {Kind::stand_in, U'-'}},
      {201, {Kind::line_drawing, U'l'}, {Kind::line_drawing, U'l'}, {Kind::stand_in, U'+'}},
      {219, {Kind::line_drawing, U'0'}, {Kind::line_drawing, U'0'}, {Kind::stand_in, U'#'}},
      {0, {Kind::own, U' '}, {Kind::own, U' '}, {Kind::own, U' '}},
      {255, {Kind::stand_in, U' '}, {Kind::own, 0xA0}, {Kind::stand_in, U' '}},
  };
  for (const auto& c : cases) {
    const auto at = static_cast<std::size_t>(c.code);
    EXPECT_EQ(ascii[at], c.in_ascii) << c.code;
    EXPECT_EQ(latin[at], c.in_latin1) << c.code;
    EXPECT_EQ(bare[at], c.without_line_drawing) << c.code;
  }
}

TEST(LocaleInput, ConvertsTypedBytesOfTheLocaleForTheKeyDecoder) {
  // In a UTF-8 locale the bytes go through as they came, broken ones too.
  LocaleInput utf8(true);
  EXPECT_EQ(utf8.to_utf8("a\xC3\xA9\x1b[A\xFF"), "a\xC3\xA9\x1b[A\xFF");

  // In the C locale, ASCII and escape sequences pass; a byte above 127 is no
  // character and comes out as one the decoder refuses.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  LocaleInput plain(false);
  EXPECT_EQ(plain.to_utf8("q12\r\x1b[A\x1b"
                          "OP"),
            "q12\r\x1b[A\x1bOP");
  EXPECT_EQ(plain.to_utf8("1\xE9"
                          "2"),
            "1\xFF"
            "2");
  std::setlocale(LC_CTYPE, saved.c_str());
}

// A real ISO 8859-1 locale, made for the test with localedef, and the xterm
// terminal description: what a user with such a locale gets.
class Latin1Terminal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("vx-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    const std::string make =
        "localedef -i en_US -f ISO-8859-1 '" + (folder_ / "latin1").string() + "' >/dev/null 2>&1";
    made_ = std::system(make.c_str()) == 0;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  void SetUp() override {
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    ::setenv("LOCPATH", folder_.c_str(), 1);
    if (!made_ || !std::setlocale(LC_CTYPE, "latin1"))
      GTEST_SKIP() << "localedef cannot make an ISO 8859-1 locale here (no locales package)";
    const int null = ::open("/dev/null", O_WRONLY);
    int error = 0;
    ASSERT_EQ(setupterm(const_cast<char*>("xterm"), null, &error), OK);
    ::close(null);
  }
  void TearDown() override {
    if (cur_term) del_curterm(cur_term);
    std::setlocale(LC_CTYPE, saved_.c_str());
    ::unsetenv("LOCPATH");
  }

  static inline std::filesystem::path folder_;
  static inline bool made_ = false;
  std::string saved_;
};

TEST_F(Latin1Terminal, DrawsTheLocalesOwnCharactersLinesAndStandIns) {
  ASSERT_FALSE(locale_is_utf8());
  const auto forms = terminal_glyph_forms();
  const auto bytes = terminal_glyph_bytes(forms);
  const struct {
    int code;
    GlyphForm::Kind kind;
    std::string bytes;
  } cases[] = {
      {'A', GlyphForm::Kind::own, "A"},
      {20, GlyphForm::Kind::own, "\xB6"},   // the pilcrow
      {230, GlyphForm::Kind::own, "\xB5"},  // the micro sign
      {130, GlyphForm::Kind::own, "\xE9"},  // e acute
      {196, GlyphForm::Kind::line_drawing, "\x1b(0q\x1b(B"},
      {201, GlyphForm::Kind::line_drawing, "\x1b(0l\x1b(B"},
      {251, GlyphForm::Kind::stand_in, "V"},
      {1, GlyphForm::Kind::stand_in, "o"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms[static_cast<std::size_t>(c.code)].kind, c.kind) << c.code;
    EXPECT_EQ(bytes[static_cast<std::size_t>(c.code)], c.bytes) << c.code;
  }
}

TEST_F(Latin1Terminal, ReadsTypedCharactersInTheLocalesCharacterSet) {
  LocaleInput input(false);
  // e acute and the micro sign as one byte each, then an arrow key.
  EXPECT_EQ(input.to_utf8("\xE9\xB5\x1b[A"), "\xC3\xA9\xC2\xB5\x1b[A");
}

}  // namespace
}  // namespace vx
