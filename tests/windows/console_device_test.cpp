// SPDX-License-Identifier: MIT
// What the console device asks of the Windows console, through a console
// host that records every request.
#include "windows/console_device.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "menu/program.h"

namespace vx {
namespace {

// Runs the console device against a console kept in memory and checks both directions of its
// traffic. Screens passed to show() come out as rectangles of cells, cursor calls or a notice, all
// recorded by the host; key and control events put into typed_ahead or script come back through
// the device as presses. Time is the host's own clock, moved on by its waits and sleeps, so
// deadlines are checked to the microsecond without real waiting. The last tests follow finish(),
// which hands the final rows back to the host, and then a whole program run.
struct Write {
  int left, top, width, height;
  std::vector<HostCell> cells;
};

// Column and row count from 0 here, while the view given to show() has row first and counts from
// 1: {3, 45} arrives as column 44, row 2. Height is a percentage of the cell, 0 for a hidden
// cursor.
struct Cursor {
  int column, row, height;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

// What the device leaves behind at its end: cells row after row without separators, so row r
// starts at r * columns. last_row_length counts the cells in front of the cursor in the last row.
struct HandBack {
  std::vector<HostCell> cells;
  int columns, rows, last_row_length;
};

// Keeps the program's buffer as cells, so that tests read what the window
// shows; events come from a script, one batch per wait.
class RecordingHost : public ConsoleHost {
 public:
  // Tests set this directly. It is also the stride of the buffer, so after a change the cells can
  // be read properly only once clear() has laid the buffer out anew.
  HostSize size{80, 25};
  // Empty until the first clear(); a cell written before that makes at() throw and fails the test.
  std::vector<HostCell> buffer;
  std::string notice;
  int clears = 0;
  std::vector<Write> writes;
  std::vector<Cursor> cursors;
  int bells = 0;
  std::deque<std::vector<HostEvent>> script;  // batches, one per wait
  std::vector<HostEvent> typed_ahead;
  // One entry per call of wait_events, nullopt standing for a wait without limit. An empty list
  // proves that the device never blocked.
  std::vector<std::optional<Micros>> timeouts;
  // In microseconds. It starts at one second rather than zero, so a device that counted from the
  // host's zero instead of its own start would give wrong ticks.
  Micros clock = 1'000'000;
  std::optional<HandBack> handed_back;

  HostSize window_size() override { return size; }
  // Takes the notice away too, as clearing a real window would; the resize test relies on this to
  // see that the notice has gone.
  void clear() override {
    ++clears;
    notice.clear();
    buffer.assign(static_cast<std::size_t>(size.columns * size.rows), HostCell{});
  }
  void write(int left, int top, int width, int height,
             const std::vector<HostCell>& cells) override {
    writes.push_back({left, top, width, height, cells});
    // Copies the rectangle into the window. With left 29, top 9 and width 3 in 80 columns, r = 1
    // and c = 2 takes cells[5] to buffer index 10 * 80 + 31 = 831.
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c)
        buffer.at(static_cast<std::size_t>((top + r) * size.columns + left + c)) =
            cells.at(static_cast<std::size_t>(r * width + c));
  }
  void write_notice(const std::string& text) override { notice = text; }
  void set_cursor(int column, int row, int height) override {
    cursors.push_back({column, row, height});
  }
  void bell() override { ++bells; }
  std::vector<HostEvent> take_events() override {
    std::vector<HostEvent> events;
    // Everything pending goes out in one call and the list is left empty, so keys the device does
    // not return at once must be kept by the device itself.
    events.swap(typed_ahead);
    return events;
  }
  std::vector<HostEvent> wait_events(std::optional<Micros> timeout) override {
    timeouts.push_back(timeout);
    if (script.empty()) {
      // With no events left, an unlimited wait would hang the test; throwing makes it fail
      // instead.
      if (!timeout) throw std::runtime_error("waits without limit and nothing will come");
      clock += *timeout;  // the time runs out
      return {};
    }
    std::vector<HostEvent> batch = script.front();
    script.pop_front();
    // Each batch costs a millisecond, so a wait that follows an earlier one has measurably less
    // time left to its deadline.
    clock += 1000;
    return batch;
  }
  Micros now() override { return clock; }
  // Returns at once; only the clock moves.
  void sleep(Micros length) override { clock += length; }
  void hand_back(const std::vector<HostCell>& cells, int columns, int rows,
                 int last_row_length) override {
    handed_back = HandBack{cells, columns, rows, last_row_length};
  }

  // The glyphs of a row of the window, trailing blanks removed, as UTF-16.
  std::u16string row(int r) const {
    std::u16string text;
    for (int c = 0; c < size.columns; ++c)
      text += buffer.at(static_cast<std::size_t>(r * size.columns + c)).glyph;
    while (!text.empty() && text.back() == u' ') text.pop_back();
    // Only glyphs are compared, so a blank with a coloured background is trimmed like any other.
    return text;
  }
  // Column first and counted from 0, the reverse of ScreenCells::at, which takes the row first and
  // counts from 1: its (3, 5) is (4, 2) here.
  const HostCell& at(int column, int row) const {
    return buffer.at(static_cast<std::size_t>(row * size.columns + column));
  }
};

// A key going down. The defaults suit characters whose scan code, modifiers and virtual key do not
// matter to the test.
HostEvent key(char16_t ch, std::uint16_t scan = 0, std::uint32_t state = 0, std::uint16_t vk = 0) {
  return {HostEvent::Kind::key, ConsoleKeyRecord{true, 1, vk, scan, ch, state}};
}
HostEvent release(char16_t ch) {
  return {HostEvent::Kind::key, ConsoleKeyRecord{false, 1, 0, 0, ch, 0}};
}
// An event without a key record of its own: control keys, a resize or the loss of focus.
HostEvent signal(HostEvent::Kind kind) {
  return {kind};
}

ScreenCells screen_with(int row, int column, Cell cell) {
  ScreenCells cells;
  cells.at(row, column) = cell;
  return cells;
}

TEST(ConsoleDeviceCells, GlyphsFromTheCodePageAndColoursAsAttributes) {
  struct Case {
    Cell cell;
    char16_t glyph;
    // Background in the high four bits, foreground in the low four: yellow 14 on blue 1 is 1 * 16
    // + 14 = 0x1E. Blinking adds 8 to the background, so 15 on 1 becomes 9 * 16 + 15 = 0x9F.
    std::uint16_t attributes;
  };
  const Case cases[] = {
      {{20, 14, 1, false}, u'\u00B6', 0x1E},   // ¶, yellow on blue
      {{251, 15, 1, false}, u'\u221A', 0x1F},  // √
      {{8, 0, 7, false}, u'\u25D8', 0x70},     // ◘, black on light grey
      {{205, 12, 4, false}, u'\u2550', 0x4C},  // ═, light red on red
      {{0, 7, 0, false}, u' ', 0x07},          // code 0 shows blank
      // Blinking shows as the bright background.
      {{'A', 15, 1, true}, u'A', 0x9F},
      {{'A', 0, 0, true}, u'A', 0x80},
  };
  for (const Case& c : cases) {
    // A new host and device for each case, so that each cell is seen through a first, whole
    // drawing.
    RecordingHost host;
    ConsoleDevice device(host);
    device.show(screen_with(3, 5, c.cell), {1, 1, CursorShape::hidden});
    EXPECT_EQ(host.at(4, 2).glyph, c.glyph) << int{c.cell.code};
    EXPECT_EQ(host.at(4, 2).attributes, c.attributes) << int{c.cell.code};
  }
}

TEST(ConsoleDeviceScreen, DrawsWholeOnceThenOnlyWhatChanged) {
  RecordingHost host;
  ConsoleDevice device(host);
  ScreenCells cells;
  device.show(cells, {1, 1, CursorShape::hidden});
  ASSERT_EQ(host.writes.size(), 1u);
  EXPECT_EQ(host.clears, 1);
  EXPECT_EQ((std::vector<int>{host.writes[0].left, host.writes[0].top, host.writes[0].width,
                              host.writes[0].height}),
            (std::vector<int>{0, 0, 80, 25}));

  cells.at(10, 30) = Cell{'7', 14, 1, false};
  cells.at(11, 32) = Cell{'8', 14, 1, false};
  device.show(cells, {11, 33, CursorShape::underline});
  ASSERT_EQ(host.writes.size(), 2u);
  EXPECT_EQ(host.clears, 1);
  // One rectangle encloses both changes: columns 30 to 32 and rows 10 to 11 give left 29, top 9,
  // width 3, height 2. The unchanged cells between them are written along.
  EXPECT_EQ((std::vector<int>{host.writes[1].left, host.writes[1].top, host.writes[1].width,
                              host.writes[1].height}),
            (std::vector<int>{29, 9, 3, 2}));
  EXPECT_EQ(host.at(29, 9).glyph, u'7');
  EXPECT_EQ(host.at(31, 10).glyph, u'8');

  device.show(cells, {11, 33, CursorShape::underline});
  EXPECT_EQ(host.writes.size(), 2u) << "nothing changed, nothing written";
}

TEST(ConsoleDeviceScreen, CursorHiddenOrAQuarterOrHalfHigh) {
  RecordingHost host;
  ConsoleDevice device(host);
  const ScreenCells cells;
  device.show(cells, {1, 1, CursorShape::hidden});
  device.show(cells, {3, 45, CursorShape::underline});
  device.show(cells, {3, 46, CursorShape::lower_half});
  device.show(cells, {3, 46, CursorShape::lower_half});
  device.show(cells, {4, 80, CursorShape::hidden});
  // Five calls of show() give four cursor calls, because the repeated one changes nothing. A
  // hidden cursor is still moved to its place.
  EXPECT_EQ(host.cursors, (std::vector<Cursor>{{0, 0, 0}, {44, 2, 25}, {45, 2, 50}, {79, 3, 0}}));
}

TEST(ConsoleDeviceScreen, TwentyFourRowsShowRowTwentyFiveOnlyWhenItHoldsSomething) {
  RecordingHost host;
  // Wider than the 80 columns of the screen as well as one row short, so the text must also start
  // at the window's left edge.
  host.size = {100, 24};
  ConsoleDevice device(host);
  ScreenCells cells;
  cells.at(1, 1).code = 'T';
  cells.at(24, 1).code = 'B';
  device.show(cells, {5, 1, CursorShape::hidden});
  EXPECT_EQ(host.row(0), u"T");
  EXPECT_EQ(host.row(23), u"B");

  // The end of an error report on row 25 moves the view down one row.
  cells.at(25, 1).code = 'E';
  device.show(cells, {25, 2, CursorShape::hidden});
  // The view now covers screen rows 2 to 25: the T of row 1 has scrolled off, and the B of row 24
  // has moved from window row 23 to 22.
  EXPECT_EQ(host.row(0), u"");
  EXPECT_EQ(host.row(22), u"B");
  EXPECT_EQ(host.row(23), u"E");
  EXPECT_EQ(host.cursors.back(), (Cursor{1, 23, 0}));
}

TEST(ConsoleDeviceScreen, TooSmallAWindowShowsTheSizeNeededUntilEnlarged) {
  RecordingHost host;
  // One column too few is enough for the notice, though the rows would do.
  host.size = {79, 30};
  host.typed_ahead = {};
  ConsoleDevice device(host);
  ScreenCells cells;
  cells.at(1, 1).code = 'M';
  device.show(cells, {1, 1, CursorShape::underline});
  EXPECT_EQ(host.notice, "VoltAmperix needs a window of 80x24; this one is 79x30.");
  // An underline cursor was asked for, but none shows beside the notice.
  EXPECT_EQ(host.cursors.back().height, 0);
  EXPECT_TRUE(host.writes.empty());

  // Enlarged while the program waits for a key: drawn again at once.
  host.script.push_back({});
  host.script.push_back({signal(HostEvent::Kind::resized)});
  host.script.push_back({key(u'a', 30)});
  host.size = {80, 25};
  // The wait outlasts the empty batch and the resize and returns on the key. The checks below then
  // see a screen drawn from what show() was given earlier, as the test does not call it again.
  device.wait_press(std::nullopt);
  EXPECT_EQ(host.notice, "");
  EXPECT_EQ(host.row(0), u"M");
  EXPECT_EQ(host.cursors.back(), (Cursor{0, 0, 25}));
}

TEST(ConsoleDeviceKeys, WaitsBlockInTheConsoleUntilTheDeadline) {
  RecordingHost host;
  ConsoleDevice device(host);
  // Without a deadline the console is asked to wait without limit.
  host.script.push_back({key(u'a', 30)});
  auto press = device.wait_press(std::nullopt);
  ASSERT_TRUE(press && press->entry);
  EXPECT_EQ(*press->entry, KeyEntry::ordinary('a'));
  EXPECT_EQ(host.timeouts, (std::vector<std::optional<Micros>>{std::nullopt}));

  // 36 ticks of 65536 / 1193182 s from the device's start: 1.977 s, asked
  // for in one wait, and nothing when it runs out.
  host.timeouts.clear();
  const Micros waited_from = host.clock;
  EXPECT_FALSE(device.wait_press(device.now() + 36).has_value());
  ASSERT_EQ(host.timeouts.size(), 1u);
  ASSERT_TRUE(host.timeouts[0].has_value());
  // 36 * 65536 / 1193182 s is 1,977,314.4 microseconds, rounded up so that tick 36 has been
  // reached when the time runs out. The time spent since the device's start, which includes the
  // 1000 of the key's batch, is taken off.
  EXPECT_EQ(*host.timeouts[0], 1'977'315 - (waited_from - 1'000'000));
  EXPECT_EQ(device.now(), 36);
}

TEST(ConsoleDeviceKeys, TypedAheadNeverWaits) {
  RecordingHost host;
  ConsoleDevice device(host);
  EXPECT_FALSE(device.typed_ahead().has_value());
  // All three events leave the host on the first call; the second key must come from what the
  // device kept. The release between them yields no press.
  host.typed_ahead = {key(u'1', 2), release(u'1'), key(u'2', 3)};
  EXPECT_EQ(*device.typed_ahead()->entry, KeyEntry::ordinary('1'));
  EXPECT_EQ(*device.typed_ahead()->entry, KeyEntry::ordinary('2'));
  EXPECT_FALSE(device.typed_ahead().has_value());
  EXPECT_TRUE(host.timeouts.empty());
}

TEST(ConsoleDeviceKeys, ControlHandlerKeysModifiersAndRefusedCharacters) {
  RecordingHost host;
  ConsoleDevice device(host);
  const HostEvent shift_down = key(0, 42, console_state::shift, 0x10);
  const HostEvent shift_up{HostEvent::Kind::key, ConsoleKeyRecord{false, 1, 0x10, 42, 0, 0}};
  host.typed_ahead = {signal(HostEvent::Kind::ctrl_c),
                      signal(HostEvent::Kind::ctrl_break),
                      shift_down,
                      shift_up,
                      key(u'\u20AC'),
                      key(u'\u20AC'),
                      shift_down,
                      signal(HostEvent::Kind::focus_lost),
                      shift_up,
                      key(u'a', 30)};
  EXPECT_EQ(device.typed_ahead()->entry, KeyEntry::ordinary(3));
  EXPECT_EQ(device.typed_ahead()->entry, KeyEntry::break_entry());
  auto shift = device.typed_ahead();
  ASSERT_TRUE(shift.has_value()) << "Shift pressed and let go alone is a press";
  EXPECT_FALSE(shift->entry.has_value());
  // The bell rings when the batch is taken in, not when its presses are fetched: it has rung here
  // although both euro presses are still to come.
  EXPECT_EQ(host.bells, 1) << "the euro signs of one batch are refused with one bell";
  for (int i = 0; i < 2; ++i) {
    auto euro = device.typed_ahead();
    ASSERT_TRUE(euro.has_value());
    // A refused character is still a press, only one without an entry, so it can end a wait for
    // any key.
    EXPECT_FALSE(euro->entry.has_value());
  }
  // Shift let go after the window lost the keyboard is no press.
  EXPECT_EQ(device.typed_ahead()->entry, KeyEntry::ordinary('a'));
  EXPECT_FALSE(device.typed_ahead().has_value());
  // A refused character in a later batch rings again.
  host.typed_ahead = {key(u'\u20AC')};
  device.typed_ahead();
  EXPECT_EQ(host.bells, 2);
}

// A console may report Ctrl+C and Ctrl+Break both as a key record and as a
// control event; one press is one key, whichever comes first.
TEST(ConsoleDeviceKeys, OnePressOfCtrlCOrCtrlBreakIsOneKey) {
  const HostEvent c_record = key(3, 46, console_state::left_ctrl, 0x43);
  const HostEvent break_record = key(0, 70, console_state::left_ctrl, 0x03);
  const HostEvent c_signal = signal(HostEvent::Kind::ctrl_c);
  const HostEvent break_signal = signal(HostEvent::Kind::ctrl_break);
  // Enters the same break entry as Ctrl+Break. If it were taken for the record of the signal that
  // follows, the last case would give one entry instead of two.
  const HostEvent ctrl_alt_c = key(0, 46, console_state::left_ctrl | console_state::left_alt, 0x43);
  struct Case {
    const char* name;
    std::vector<HostEvent> events;
    std::vector<KeyEntry> entries;
  };
  const KeyEntry c = KeyEntry::ordinary(3), b = KeyEntry::break_entry();
  const Case cases[] = {
      {"records only", {c_record, c_record, break_record}, {c, c, b}},
      {"signals only", {c_signal, break_signal, break_signal}, {c, b, b}},
      {"record, then its signal", {c_record, c_signal, break_record, break_signal}, {c, b}},
      {"signal, then its record", {break_signal, break_record, c_signal, c_record}, {b, c}},
      {"two presses, reported both ways",
       {c_record, c_record, c_signal, c_signal, c_record},
       {c, c, c}},
      // Ctrl+Alt+C is a key of its own, never the record of a signalled press.
      {"Ctrl+Alt+C, then a signalled Ctrl+Break", {ctrl_alt_c, break_signal}, {b, b}},
  };
  for (const Case& k : cases) {
    RecordingHost host;
    ConsoleDevice device(host);
    host.typed_ahead = k.events;
    std::vector<KeyEntry> got;
    while (auto press = device.typed_ahead())
      if (press->entry) got.push_back(*press->entry);
    EXPECT_EQ(got, k.entries) << k.name;
  }
}

TEST(ConsoleDeviceEnd, HandsBackTheRowsUpToTheCursor) {
  RecordingHost host;
  host.size = {80, 24};
  ConsoleDevice device(host);
  ScreenCells cells;
  cells.at(2, 1).code = 'A';
  cells.at(25, 1).code = 'Z';
  cells.at(25, 2).code = 'Z';
  device.show(cells, {25, 3, CursorShape::hidden});
  device.finish();
  ASSERT_TRUE(host.handed_back.has_value());
  EXPECT_EQ(host.handed_back->rows, 24);  // rows 2 to 25, as the window showed them
  EXPECT_EQ(host.handed_back->columns, 80);
  // The cursor stands in column 3, behind the two Zs.
  EXPECT_EQ(host.handed_back->last_row_length, 2);
  EXPECT_EQ(host.handed_back->cells.front().glyph, u'A');
  // Screen row 25 is row 23 of the view, which begins at screen row 2, so its second cell has
  // index 23 * 80 + 1 = 1841.
  EXPECT_EQ(host.handed_back->cells[23 * 80 + 1].glyph, u'Z');
  device.show(cells, {1, 1, CursorShape::hidden});
  EXPECT_EQ(host.writes.size(), 1u) << "nothing is drawn after the end";
}

// The whole program on the device: option B with 10 and 5, a key, then Esc
// at the menu; the farewell is what the user's buffer gets.
TEST(ConsoleDeviceProgram, OptionBThenEscLeavesTheFarewell) {
  RecordingHost host;
  // One key per batch, so each wait gets a single key, as from someone typing. If the program
  // waited for more keys than are scripted, the host would throw and the test would fail.
  for (char16_t ch : std::u16string(u"b10\r5\r"))
    host.script.push_back({key(ch, ch == u'\r' ? 28 : 0)});
  host.script.push_back({key(u' ', 57)});  // the key after the result
  host.script.push_back({key(27, 1, 0, 0x1B)});
  ConsoleDevice device(host);
  Console console(device);
  EXPECT_EQ(run_program(console), 0);
  ASSERT_TRUE(host.handed_back.has_value());
  const HandBack& end = *host.handed_back;
  // The line of text and the empty row below it, where the cursor is left in column 1; hence the
  // last row's length of 0.
  ASSERT_EQ(end.rows, 2);
  std::u16string first;
  for (int c = 0; c < 80; ++c) first += end.cells[static_cast<std::size_t>(c)].glyph;
  // The row comes as all 80 cells, so only the 35 characters of the text are compared.
  EXPECT_EQ(first.substr(0, 35), u"Thanks for using VoltAmperix 1.1...");
  EXPECT_EQ(end.cells[0].attributes, 0x07);
  EXPECT_EQ(end.last_row_length, 0);
}

}  // namespace
}  // namespace vx
