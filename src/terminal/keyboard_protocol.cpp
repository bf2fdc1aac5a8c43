#include "terminal/keyboard_protocol.h"

namespace vx {

KeyboardQuestion::Answer KeyboardQuestion::answer(const std::vector<TerminalReply>& replies,
                                                  Micros now) {
  for (const TerminalReply& reply : replies) {
    if (answer_ != Answer::pending) break;
    // The flags come before the attributes: a terminal that answers the
    // attributes alone has not understood the question.
    if (reply.kind == TerminalReply::Kind::keyboard_flags) answer_ = Answer::whole_keyboard;
    if (reply.kind == TerminalReply::Kind::device_attributes) answer_ = Answer::legacy;
  }
  if (answer_ == Answer::pending && now >= deadline_) answer_ = Answer::legacy;
  return answer_;
}

}  // namespace vx
