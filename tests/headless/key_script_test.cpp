// The key notation of scripts, as tests and bug reports write them.
#include <gtest/gtest.h>

#include "headless/key_script.h"

namespace vx {
namespace {

KeyEntry only_entry(std::string_view script) {
  const auto steps = parse_key_script(script);
  EXPECT_EQ(steps.size(), 1u) << script;
  if (steps.size() != 1 || !steps[0].press.entry) return {};
  return *steps[0].press.entry;
}

struct NotationCase {
  const char* script;
  KeyEntry entry;
};

class NotationTest : public ::testing::TestWithParam<NotationCase> {};

TEST_P(NotationTest, NamesTheKey) {
  EXPECT_EQ(only_entry(GetParam().script), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(Keys, NotationTest,
                         ::testing::Values(NotationCase{"a", KeyEntry::ordinary('a')},
                                           NotationCase{"¶", KeyEntry::ordinary(20)},
                                           NotationCase{"√", KeyEntry::ordinary(251)},
                                           NotationCase{"<lt>", KeyEntry::ordinary('<')},
                                           NotationCase{"<Enter>", KeyEntry::ordinary(13)},
                                           NotationCase{"<esc>", KeyEntry::ordinary(27)},
                                           NotationCase{"<Tab>", KeyEntry::ordinary(9)},
                                           NotationCase{"<BS>", KeyEntry::ordinary(8)},
                                           NotationCase{"<Space>", KeyEntry::ordinary(32)},
                                           NotationCase{"<C-a>", KeyEntry::ordinary(1)},
                                           NotationCase{"<C-Z>", KeyEntry::ordinary(26)},
                                           NotationCase{"<C-]>", KeyEntry::ordinary(29)},
                                           NotationCase{"<C-Enter>", KeyEntry::ordinary(10)},
                                           NotationCase{"<code:200>", KeyEntry::ordinary(200)},
                                           NotationCase{"<Up>", KeyEntry::extended(72)},
                                           NotationCase{"<Down>", KeyEntry::extended(80)},
                                           NotationCase{"<Left>", KeyEntry::extended(75)},
                                           NotationCase{"<Right>", KeyEntry::extended(77)},
                                           NotationCase{"<Home>", KeyEntry::extended(71)},
                                           NotationCase{"<End>", KeyEntry::extended(79)},
                                           NotationCase{"<PgUp>", KeyEntry::extended(73)},
                                           NotationCase{"<PgDn>", KeyEntry::extended(81)},
                                           NotationCase{"<Ins>", KeyEntry::extended(82)},
                                           NotationCase{"<Del>", KeyEntry::extended(83)},
                                           NotationCase{"<F1>", KeyEntry::extended(59)},
                                           NotationCase{"<F10>", KeyEntry::extended(68)},
                                           NotationCase{"<F11>", KeyEntry::extended(133)},
                                           NotationCase{"<F12>", KeyEntry::extended(134)},
                                           NotationCase{"<S-F1>", KeyEntry::extended(84)},
                                           NotationCase{"<C-F10>", KeyEntry::extended(103)},
                                           NotationCase{"<A-F12>", KeyEntry::extended(140)},
                                           NotationCase{"<S-Tab>", KeyEntry::extended(15)},
                                           NotationCase{"<C-Left>", KeyEntry::extended(115)},
                                           NotationCase{"<C-Right>", KeyEntry::extended(116)},
                                           NotationCase{"<C-End>", KeyEntry::extended(117)},
                                           NotationCase{"<C-PgUp>", KeyEntry::extended(132)},
                                           NotationCase{"<C-Up>", KeyEntry::extended(141)},
                                           NotationCase{"<A-q>", KeyEntry::extended(16)},
                                           NotationCase{"<A-M>", KeyEntry::extended(50)},
                                           NotationCase{"<A-0>", KeyEntry::extended(129)},
                                           NotationCase{"<A-->", KeyEntry::extended(130)},
                                           NotationCase{"<A-Up>", KeyEntry::extended(152)},
                                           NotationCase{"<scan:76>", KeyEntry::extended(76)},
                                           NotationCase{"<Break>", KeyEntry::break_entry()}));

TEST(KeyScript, MarksTypedAheadKeysAndTicks) {
  const auto steps = parse_key_script("a<ahead>b\nc</ahead><tick:3><Shift>");
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_FALSE(steps[0].typed_ahead);
  EXPECT_TRUE(steps[1].typed_ahead);
  EXPECT_TRUE(steps[2].typed_ahead);  // line breaks are not keys
  EXPECT_EQ(steps[3].kind, ScriptStep::Kind::ticks);
  EXPECT_EQ(steps[3].ticks, 3);
  EXPECT_FALSE(steps[4].press.entry.has_value());
}

TEST(KeyScript, RefusesWhatItCannotType) {
  for (const char* bad : {"<Foo>", "<F13>", "<tick:0>", "<code:0>", "<Enter", "€", "<A-¶>"})
    EXPECT_THROW(parse_key_script(bad), ScriptError) << bad;
}

}  // namespace
}  // namespace vx
