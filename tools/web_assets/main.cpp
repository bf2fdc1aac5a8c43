// SPDX-License-Identifier: MIT
// voltamperix-web-assets: the data the page carries, made when the page is
// built.
//   voltamperix-web-assets font FONT.hex OUT.js   the 256 glyphs of the screen
//   voltamperix-web-assets first-frame OUT.js     the program's first screen
//   voltamperix-web-assets icon FONT.hex SIZE OUT.png [maskable]
//                                                 the app's icon, SIZE pixels square
//   voltamperix-web-assets stamp DIR PAGE.html WORKER.js
//                                                 the page and its worker, of one build
// The glyphs come from a font in the hex form (one "CODE:BITS" line per
// Unicode character, 8 by 16 pixels in 32 hexadecimal digits); each code page
// 437 code takes the glyph of its Unicode character in the program's own
// code page table. The first screen is what the program shows when it first
// waits for a key, packed as the browser device hands frames to the page.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// --- The icon ----------------------------------------------------------------

// "VA" in yellow on blue, as the option screens print, each font pixel a
// square of whole pixels; the same drawing as the page's own vector icon.
constexpr char icon_text[] = "VA";
constexpr std::uint8_t icon_palette[] = {0x00, 0x00, 0xAA, 0xFF, 0xFF, 0x55};

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void png_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: no compression, which a picture of two
// colours at one bit a pixel hardly needs.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
    const bool last = at + n == data.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < data.size());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, b << 16 | a);
  return out;
}

// A PNG of one bit a pixel in the icon's two colours; `on(x, y)` picks the
// foreground.
template <typename On>
std::vector<std::uint8_t> png_two_colours(int size, On on) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(size));
  put32(header, static_cast<std::uint32_t>(size));
  header.insert(header.end(), {1, 3, 0, 0, 0});  // 1 bit, palette, no interlace
  png_chunk(out, "IHDR", header);
  png_chunk(out, "PLTE",
            std::vector<std::uint8_t>(std::begin(icon_palette), std::end(icon_palette)));
  const int row_bytes = (size + 7) / 8;
  std::vector<std::uint8_t> rows;
  rows.reserve(static_cast<std::size_t>(size) * (row_bytes + 1));
  for (int y = 0; y < size; ++y) {
    rows.push_back(0);  // no filter
    for (int byte = 0; byte < row_bytes; ++byte) {
      std::uint8_t bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        const int x = byte * 8 + bit;
        if (x < size && on(x, y)) bits = static_cast<std::uint8_t>(bits | 0x80 >> bit);
      }
      rows.push_back(bits);
    }
  }
  png_chunk(out, "IDAT", zlib_stored(rows));
  png_chunk(out, "IEND", {});
  return out;
}

// The two glyphs side by side, 16 by 16 font pixels, in a square of 20 (a
// margin of 2) as the vector icon has them. A maskable icon keeps all of
// them inside the circle of four fifths of its side that every mask leaves.
int make_icon(const char* font_path, int size, const char* out_path, bool maskable) {
  const auto glyphs = read_hex_font(font_path);
  std::vector<const std::vector<std::uint8_t>*> text;
  for (const char ch : std::string_view{icon_text}) {
    const auto found = glyphs.find(static_cast<char32_t>(ch));
    if (found == glyphs.end()) {
      std::fprintf(stderr, "voltamperix-web-assets: %s has no glyph for %c\n", font_path, ch);
      return 1;
    }
    text.push_back(&found->second);
  }
  const int width = 8 * static_cast<int>(text.size());
  // Whole pixels a font pixel: the glyphs' square's diagonal within the safe
  // circle, or the square of 20 within the icon.
  const int scale = maskable ? static_cast<int>(0.8 * size / (width * 1.4143)) : size / (width + 4);
  if (scale < 1) {
    std::fprintf(stderr, "voltamperix-web-assets: an icon of %d pixels is too small\n", size);
    return 1;
  }
  const int left = (size - width * scale) / 2;
  const int top = (size - glyph_height * scale) / 2;
  const auto png = png_two_colours(size, [&](int x, int y) {
    if (x < left || y < top) return false;
    const int fx = (x - left) / scale;
    const int fy = (y - top) / scale;
    if (fx >= width || fy >= glyph_height) return false;
    return ((*text[static_cast<std::size_t>(fx / 8)])[static_cast<std::size_t>(fy)] &
            0x80 >> (fx % 8)) != 0;
  });
  return write_file(out_path, std::string(png.begin(), png.end())) ? 0 : 1;
}

// --- The build's identity -------------------------------------------------

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// 64-bit FNV-1a: the same build gives the same name on every machine.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

std::string replace_all(std::string text, std::string_view what, std::string_view with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// The page and its worker written into DIR with one name for the build,
// made from every other file there and from both of them: the page asks
// for its files under that name, so that no cache between the server and
// the page can answer with another build's, and the worker keeps them
// under it.
int stamp(const char* dir, const char* page_path, const char* worker_path) {
  const std::filesystem::path folder{dir};
  const std::string page = read_file(page_path);
  const std::string worker = read_file(worker_path);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "index.html" && name != "service_worker.js")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  hash = fnv1a(page, hash);
  hash = fnv1a(worker, hash);
  for (const std::string& name : names) {
    hash = fnv1a(name, hash);
    hash = fnv1a(std::string_view{"\0", 1}, hash);
    hash = fnv1a(read_file(folder / name), hash);
  }
  char build[17];
  std::snprintf(build, sizeof build, "%016llx", static_cast<unsigned long long>(hash));
  const bool written =
      write_file((folder / "index.html").string().c_str(), replace_all(page, "@BUILD@", build)) &&
      write_file((folder / "service_worker.js").string().c_str(),
                 replace_all(worker, "@BUILD@", build));
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "font") == 0) return make_font(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "first-frame") == 0) return make_first_frame(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "stamp") == 0) return stamp(argv[2], argv[3], argv[4]);
  if ((argc == 5 || (argc == 6 && std::strcmp(argv[5], "maskable") == 0)) &&
      std::strcmp(argv[1], "icon") == 0) {
    return make_icon(argv[2], std::atoi(argv[3]), argv[4], argc == 6);
  }
  std::fputs(
      "usage: voltamperix-web-assets font FONT.hex OUT.js\n"
      "       voltamperix-web-assets first-frame OUT.js\n"
      "       voltamperix-web-assets icon FONT.hex SIZE OUT.png [maskable]\n"
      "       voltamperix-web-assets stamp DIR PAGE.html WORKER.js\n",
      stderr);
  return 2;
}
