#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"
#include "console/keys.h"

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

}  // namespace vx
