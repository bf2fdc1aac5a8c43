// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "calc/capacitor_networks.h"
#include "calc/coil_calculator.h"
#include "calc/db_conversion.h"
#include "calc/db_ratio_table.h"
#include "calc/ohms_law.h"
#include "calc/parallel_lc.h"
#include "calc/rc_filter.h"
#include "calc/reactance.h"
#include "calc/resistor_networks.h"
#include "console/text.h"

namespace vx {

// The menu's own program-wide values.
struct MenuValues {
  // The selection: empty, one character, or code 0 and a scan code.
  Text choice_key;
  // The 27 characters of the chosen option's description, read back from the
  // menu screen.
  Text option_title;
  std::int16_t normal_fg = 0;
  std::int16_t normal_bg = 0;

  friend bool operator==(const MenuValues&, const MenuValues&) = default;
};

// Every program-wide value in one place: the restart after the
// coil calculator resets them all with one assignment.
struct ProgramValues {
  MenuValues menu;
  OhmsLawValues ohms_law;
  ResistorValues resistors;
  CapacitorValues capacitors;
  ReactanceValues reactance;
  RcFilterValues rc_filter;
  ParallelLcValues parallel_lc;
  DbRatioTable db_ratio_table;
  DecibelValues decibel;
  CoilValues coil;

  friend bool operator==(const ProgramValues&, const ProgramValues&) = default;
};

}  // namespace vx
