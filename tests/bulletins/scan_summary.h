// Short texts of what a log scan gives, for comparing rows and totals in tests.
#pragma once

#include <string>

#include "bulletins/log_scanner.h"

namespace korvalt {

// A call's row in short: name|mark|place|speed|on|off|up dl msg doors|code.
inline std::string Summary(const CallRecord& c) {
  return std::string(c.UserName) + "|" + c.NewUserMark + "|" + std::string(c.UserFrom) + "|" + std::string(c.Speed) +
         "|" + std::string(c.TimeOn) + "|" + std::string(c.TimeOff) + "|" + std::to_string(c.Uploads) + " " +
         std::to_string(c.Downloads) + " " + std::to_string(c.Messages) + " " + std::to_string(c.Doors) + "|" +
         std::string(c.LogoffCode);
}

// Logins up down msg pages doors, Tomcat ul ok/bad, dl ok/bad.
inline std::string Summary(const NodeTotals& t) {
  return std::to_string(t.Logins) + " " + std::to_string(t.Uploads) + " " + std::to_string(t.Downloads) + " " +
         std::to_string(t.Messages) + " " + std::to_string(t.SysopPages) + " " + std::to_string(t.Doors) + " T" +
         std::to_string(t.TomcatUploadOk) + "/" + std::to_string(t.TomcatUploadBad) + " " +
         std::to_string(t.TomcatDownloadOk) + "/" + std::to_string(t.TomcatDownloadBad);
}

}  // namespace korvalt
