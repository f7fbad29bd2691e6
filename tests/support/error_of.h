// The run-time error an action throws, as "<code> at <location>", or "no error".
#pragma once

#include <functional>
#include <string>

#include "host/host_error.h"

namespace korvalt {

inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return std::to_string(error.Code()) + " at " + error.Location();
  }
  return "no error";
}

}  // namespace korvalt
