// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/keys.h"
#include "console/outside_text.h"  // the messages quote the script with escaped()

namespace vx {

// One step of a key script: a key press, either typed ahead (already waiting
// when the program next looks at the keyboard) or pressed while the program
// waits; or timer ticks passing.
struct ScriptStep {
  enum class Kind { press, ticks };
  Kind kind = Kind::press;
  KeyPress press{};
  bool typed_ahead = false;
  Ticks ticks = 0;
};

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads the key notation: characters stand for themselves (UTF-8, each must
// have a code page 437 code); line breaks are ignored; keys without a
// character are named in angle brackets: <Enter> <Esc> <Tab> <BS> <Space>
// <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <F1>..<F12>,
// the keypad's <KP/> <KP*> <KP-> <KP+> <KPEnter>, and <Pause>, with the
// prefixes C- (Ctrl), A- (Alt) and S- (Shift): <C-a> <C-Left> <A-x> <A-1>
// <S-Tab> <S-F3> <C-KP/> <C-Pause>; a key that enters nothing so held (<C-1>,
// <Pause> alone) is refused; <Shift> <Ctrl> <Alt> pressed alone; <Break>
// (Ctrl+Break); <code:N> an ordinary key of code N; <scan:N> an extended key
// of scan code N; <tick> and <tick:N> timer ticks passing; <lt> the
// character "<"; and <ahead> ... </ahead> around keys typed ahead.
std::vector<ScriptStep> parse_key_script(std::string_view script);

// Where a script's steps come from one at a time.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step; none at the end of the script.
  virtual std::optional<ScriptStep> next() = 0;
};

// The notation read from a stream a step at a time, as the program asks for
// keys: a script of any length needs only the memory of one key name. Errors
// name the script's line.
class KeyScriptReader final : public StepSource {
 public:
  explicit KeyScriptReader(std::streambuf& bytes) : bytes_(bytes) {}

  std::optional<ScriptStep> next() override;

 private:
  void read_character(int lead);
  void read_name();
  void add_name(std::string_view name);
  void add_character(std::string_view utf8);
  void add_press(KeyPress press);
  [[noreturn]] void fail(const std::string& what) const;

  std::streambuf& bytes_;
  std::deque<ScriptStep> pending_;  // a character's keys, before they are taken
  bool ahead_ = false;
  long line_ = 1;
};

}  // namespace vx
