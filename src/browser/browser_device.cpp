// SPDX-License-Identifier: MIT
#include "browser/browser_device.h"

#include <emscripten.h>

#include <cstdint>

#include "browser/browser_keys.h"

// The page's side of the device (see web/page.js): `Module.vxHost`.

// The page copies the frame out of the program's memory at once.
EM_JS(void, vx_host_frame, (const std::uint8_t* frame, int length),
      { Module.vxHost.frame(HEAPU8.subarray(frame, frame + length)); });

// The oldest queued key event: its key and code into the buffers, its kind
// and modifier flags as the result; -1 when none is queued.
EM_JS(int, vx_host_take_key, (char* key, int key_size, char* code, int code_size), {
  const event = Module.vxHost.takeKey();
  if (!event) return -1;
  stringToUTF8(event.key, key, key_size);
  stringToUTF8(event.code, code, code_size);
  return event.flags;
});

// Resolves to 1 when a key event is queued, to 0 when the timer has reached
// `deadline` first (a negative deadline: no limit).
EM_ASYNC_JS(int, vx_host_wait_key, (double deadline),
            { return await Module.vxHost.waitKey(deadline); });

EM_JS(double, vx_host_now, (), { return Module.vxHost.now(); });

EM_ASYNC_JS(void, vx_host_pause, (double ticks), { await Module.vxHost.pause(ticks); });

EM_JS(void, vx_host_bell, (), { Module.vxHost.bell(); });

EM_ASYNC_JS(void, vx_host_wait_restart, (int ending, int status),
            { await Module.vxHost.waitRestart(ending, status); });

namespace vx {

void BrowserDevice::show(const ScreenCells& cells, const CursorView& cursor) {
  const PackedFrame frame = pack_frame(cells, cursor);
  if (shown_ == frame) return;
  shown_ = frame;
  vx_host_frame(shown_->data(), static_cast<int>(shown_->size()));
}

std::optional<KeyPress> BrowserDevice::next_queued() {
  // Longer than any key name or code the browser gives; a longer one is cut
  // and then matches nothing.
  char key[64];
  char code[64];
  for (;;) {
    const int flags = vx_host_take_key(key, sizeof key, code, sizeof code);
    if (flags < 0) return std::nullopt;
    const BrowserKey event{key, code, static_cast<unsigned>(flags) & browser_modifier_flags};
    const auto kind =
        static_cast<BrowserEvent>(static_cast<unsigned>(flags) >> browser_event_shift);
    const std::optional<Keystroke> keystroke = browser_event_keystroke(kind, event, alone_);
    if (!keystroke) continue;
    if (keystroke->refused) bell();
    return keystroke->press;
  }
}

std::optional<KeyPress> BrowserDevice::typed_ahead() {
  return next_queued();
}

std::optional<KeyPress> BrowserDevice::wait_press(std::optional<Ticks> deadline) {
  for (;;) {
    if (auto press = next_queued()) return press;
    if (deadline && now() >= *deadline) return std::nullopt;
    // A timer that fires a little early brings us round again.
    vx_host_wait_key(deadline ? static_cast<double>(*deadline) : -1.0);
  }
}

Ticks BrowserDevice::now() {
  return static_cast<Ticks>(vx_host_now());
}

void BrowserDevice::pause(Ticks ticks) {
  if (ticks > 0) vx_host_pause(static_cast<double>(ticks));
}

void BrowserDevice::bell() {
  vx_host_bell();
}

void BrowserDevice::finish() {
  // The last screen stays, with the cursor showing where the program left it.
  if (!shown_) return;
  show_cursor(*shown_);
  vx_host_frame(shown_->data(), static_cast<int>(shown_->size()));
}

void BrowserDevice::wait_for_restart(const ProgramEnded& end) {
  vx_host_wait_restart(static_cast<int>(end.ending), end.status);
  shown_.reset();
}

}  // namespace vx
