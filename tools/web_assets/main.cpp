// voltamperix-web-assets: the data the page carries, made when the page is
// built.
//   voltamperix-web-assets font FONT.hex OUT.js   the 256 glyphs of the screen
//   voltamperix-web-assets first-frame OUT.js     the program's first screen
// The glyphs come from a font in the hex form (one "CODE:BITS" line per
// Unicode character, 8 by 16 pixels in 32 hexadecimal digits); each code page
// 437 code takes the glyph of its Unicode character in the program's own
// code page table. The first screen is what the program shows when it first
// waits for a key, packed as the browser device hands frames to the page.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "browser/frame_packing.h"
#include "console/cp437.h"
#include "headless/replay.h"

namespace {

constexpr int glyph_height = 16;

std::string base64(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t left = size - i;
    const unsigned word =
        bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    out += digits[word >> 18 & 63];
    out += digits[word >> 12 & 63];
    out += left > 1 ? digits[word >> 6 & 63] : '=';
    out += left > 2 ? digits[word & 63] : '=';
  }
  return out;
}

bool write_file(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The 8 by 16 glyphs of the font, by Unicode character; wider ones are left
// out (the code page has none).
std::map<char32_t, std::vector<std::uint8_t>> read_hex_font(const char* path) {
  std::map<char32_t, std::vector<std::uint8_t>> glyphs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 != 2 * glyph_height) continue;
    const char32_t ch = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    std::vector<std::uint8_t> rows;
    for (int r = 0; r < glyph_height; ++r) {
      const int high = hex_digit(line[colon + 1 + 2 * r]);
      const int low = hex_digit(line[colon + 2 + 2 * r]);
      if (high < 0 || low < 0) break;
      rows.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    if (rows.size() == glyph_height) glyphs[ch] = std::move(rows);
  }
  return glyphs;
}

// Every code's Unicode character as a JavaScript string, for the page's text
// and its copies (code 0 stands as a blank).
std::string glyph_characters() {
  std::string out;
  char escape[16];
  for (const char32_t ch : vx::cp437_glyphs) {
    if (ch >= 0x20 && ch < 0x7F && ch != '\\' && ch != '\'') {
      out += static_cast<char>(ch);
    } else {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(ch));
      out += escape;
    }
  }
  return out;
}

int make_font(const char* font_path, const char* out_path) {
  const auto glyphs = read_hex_font(font_path);
  std::vector<std::uint8_t> bitmap;
  for (int code = 0; code < 256; ++code) {
    const auto found = glyphs.find(vx::cp437_glyphs[code]);
    if (found == glyphs.end()) {
      std::fprintf(stderr, "voltamperix-web-assets: %s has no glyph U+%04X for code %d\n",
                   font_path, static_cast<unsigned>(vx::cp437_glyphs[code]), code);
      return 1;
    }
    bitmap.insert(bitmap.end(), found->second.begin(), found->second.end());
  }
  const std::string text =
      "// The screen's font: the 256 glyphs of code page 437, 8 by 16 pixels each,\n"
      "// 16 bytes a glyph from its top row down, the leftmost pixel in the high bit,\n"
      "// and the Unicode character each code stands for.\n"
      "// Taken from GNU Unifont (Debian's unifont package), which is under the GNU\n"
      "// GPL version 2 or later with the GNU font embedding exception.\n"
      "'use strict';\n"
      "window.VX_FONT = { width: 8, height: 16, glyphs: '" +
      base64(bitmap.data(), bitmap.size()) + "',\n  chars: '" + glyph_characters() + "' };\n";
  return write_file(out_path, text) ? 0 : 1;
}

int make_first_frame(const char* out_path) {
  const vx::ReplayRun run = vx::replay(std::string_view{});
  const vx::PackedFrame frame = vx::pack_frame(run.device->display(), run.device->cursor());
  const std::string text =
      "// The program's first screen, made when the page was built: the page shows\n"
      "// it while the program loads, which then draws the same.\n"
      "'use strict';\n"
      "window.VX_FIRST_FRAME = '" +
      base64(frame.data(), frame.size()) + "';\n";
  return write_file(out_path, text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "font") == 0) return make_font(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "first-frame") == 0) return make_first_frame(argv[2]);
  std::fputs(
      "usage: voltamperix-web-assets font FONT.hex OUT.js\n"
      "       voltamperix-web-assets first-frame OUT.js\n",
      stderr);
  return 2;
}
