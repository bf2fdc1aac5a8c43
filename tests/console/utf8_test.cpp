// SPDX-License-Identifier: MIT
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"

namespace vx {
namespace {

using Status = Utf8Char::Status;

// Checks decode_utf8 on single byte strings at the edges of each encoded length, of the surrogates
// and of the Unicode range, and on input that is cut short, malformed or broken off. Each result
// is compared as a whole: status, character and number of bytes. A second test checks that
// try_cp437 converts a well-formed text and gives no text at all as soon as one part is malformed.
TEST(Utf8, ReadsOneCharacterAndTellsWhatIsMissingOrWrong) {
  struct Case {
    const char* name;
    std::string bytes;
    // The last number is how many bytes the result covers; the character is 0 unless the status is
    // complete. For E2 88 'x' it is 2, so the 'x' is read next. For E0 80 AF it is 1, because E0
    // takes only A0 to BF as its second byte and 80 already does not fit.
    Utf8Char want;
  } const cases[] = {
      {"ASCII", "a", {Status::complete, 'a', 1}},
      {"NUL", std::string(1, '\0'), {Status::complete, 0, 1}},
      {"only the first character", "ab", {Status::complete, 'a', 1}},
      {"the shortest two-byte form", "\xc2\x80", {Status::complete, 0x80, 2}},
      {"the longest two-byte form", "\xdf\xbf", {Status::complete, 0x7FF, 2}},
      {"the shortest three-byte form", "\xe0\xa0\x80", {Status::complete, 0x800, 3}},
      {"root", "\xe2\x88\x9a", {Status::complete, 0x221A, 3}},
      {"just below the surrogates", "\xed\x9f\xbf", {Status::complete, 0xD7FF, 3}},
      {"just above them", "\xee\x80\x80", {Status::complete, 0xE000, 3}},
      {"the last of the basic plane", "\xef\xbf\xbf", {Status::complete, 0xFFFF, 3}},
      {"the shortest four-byte form", "\xf0\x90\x80\x80", {Status::complete, 0x10000, 4}},
      {"the last character", "\xf4\x8f\xbf\xbf", {Status::complete, 0x10FFFF, 4}},
      // Cut short: more may follow.
      {"a lead byte alone", "\xc3", {Status::incomplete, 0, 1}},
      {"two of three", "\xe2\x88", {Status::incomplete, 0, 2}},
      {"three of four", "\xf0\x9f\x98", {Status::incomplete, 0, 3}},
      // Never a character, however it goes on.
      {"a continuation byte first", "\x80", {Status::invalid, 0, 1}},
      {"overlong '/' in two bytes", "\xc0\xaf", {Status::invalid, 0, 1}},
      {"overlong with C1", "\xc1\xbf", {Status::invalid, 0, 1}},
      {"overlong in three bytes", "\xe0\x80\xaf", {Status::invalid, 0, 1}},
      {"overlong U+07FF in three", "\xe0\x9f\xbf", {Status::invalid, 0, 1}},
      {"overlong in four bytes", "\xf0\x80\x80\xaf", {Status::invalid, 0, 1}},
      {"overlong U+FFFF in four", "\xf0\x8f\xbf\xbf", {Status::invalid, 0, 1}},
      {"the first surrogate", "\xed\xa0\x80", {Status::invalid, 0, 1}},
      {"the last surrogate", "\xed\xbf\xbf", {Status::invalid, 0, 1}},
      {"past U+10FFFF", "\xf4\x90\x80\x80", {Status::invalid, 0, 1}},
      {"a lead byte past F4", "\xf5\x80\x80\x80", {Status::invalid, 0, 1}},
      {"FF", "\xff", {Status::invalid, 0, 1}},
      // Broken off: the bytes that fitted are the refusal, the one that broke
      // it is read anew.
      {"a lead byte and ASCII", "\xc3(", {Status::invalid, 0, 1}},
      {"two of three and ASCII", "\xe2\x88x", {Status::invalid, 0, 2}},
      {"three of four and a lead byte", "\xf0\x9f\x98\xc3", {Status::invalid, 0, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.want) << c.name;
}

TEST(Utf8, TextsFromOutsideWithMalformedBytesHaveNoCodes) {
  EXPECT_EQ(try_cp437("\xc3\xa9\xe2\x88\x9a"), Text("\x82\xfb"));
  // A lone C3 is only incomplete to decode_utf8, but here the text has ended and nothing can
  // follow, so it counts as malformed. The good 'a' in front of an overlong form does not save the
  // text either.
  for (const char* bad : {"\xc0\xaf", "a\xe0\x80\xaf", "\xed\xa0\x80", "\xc3", "\xe2\x88x"})
    EXPECT_FALSE(try_cp437(bad)) << bad;
}

}  // namespace
}  // namespace vx
