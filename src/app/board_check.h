// "korvalt --check": a bulletin run that does everything but put files in place,
// and a report for the sysop of what it read and would write: the drive table,
// then per node its log and its pair of bulletins, as DOS and host paths with what
// the host says of them. The board is left as it was: the run's bulletins only
// count their bytes, so the sizes reported are those the run would write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/host_error.h"

namespace korvalt {

struct BoardCheck {
  std::string Report;                   // for standard output
  std::optional<RuntimeError> Failure;  // the error the run would stop on, if any
};

// modeWord as for a run; not the setup word.
BoardCheck CheckBoard(std::string_view modeWord, Host& host);

}  // namespace korvalt
