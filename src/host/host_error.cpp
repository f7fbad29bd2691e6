/*
 * Turns errno values into DOS codes and throws them as RuntimeError. FailWithErrno picks the code
 * through DosCodeForErrno and passes it to FailOnHostFile, which words the explanation, while
 * FailWithCode takes both ready-made. ReportLine makes the text for what() as well as for the
 * printed report, so the two agree on the first line.
 */
#include "host/host_error.h"

#include <cerrno>
#include <cstring>

namespace korvalt {

namespace {
// The report's first line, without its line end.
std::string ReportLine(int code, const std::string& location) {
  return "Runtime error " + std::to_string(code) + " at " + location + ".";
}
}  // namespace

// The base class is set up before the members, so ReportLine still reads location whole; the move
// into location_ comes after it.
RuntimeError::RuntimeError(int code, std::string location, std::string explanation)
    : std::runtime_error(ReportLine(code, location)),
      code_(code),
      location_(std::move(location)),
      explanation_(std::move(explanation)) {}

int DosCodeForErrno(int err, HostOperation op) {
  switch (err) {
    case ENOENT:
      // Only an open takes ENOENT as the file itself missing (2); for a create it is a directory
      // on the way that is missing (3).
      return (op == HostOperation::Open) ? DosError::kFileNotFound : DosError::kPathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return DosError::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::kWriteFault;
    case EIO:
      return (op == HostOperation::Read || op == HostOperation::Open) ? DosError::kReadFault : DosError::kWriteFault;
    default:
      return err;
  }
}

void FailWithErrno(int err, HostOperation op, std::string_view location, std::string_view hostPath) {
  FailOnHostFile(DosCodeForErrno(err, op), err, location, hostPath);
}

void FailOnHostFile(int code, int err, std::string_view location, std::string_view hostPath) {
  std::string explanation;
  // Without a host path the explanation stays empty and the report is one line, whatever err says.
  if (!hostPath.empty()) explanation = std::string(hostPath) + ": " + std::strerror(err);
  throw RuntimeError(code, std::string(location), std::move(explanation));
}

void FailWithCode(int code, std::string_view location, std::string explanation) {
  throw RuntimeError(code, std::string(location), std::move(explanation));
}

std::string RuntimeErrorReport(const RuntimeError& error) {
  // what() would stop at a NUL inside the name; the location is kept whole.
  std::string report = ReportLine(error.Code(), error.Location()) + "\n";
  if (!error.Explanation().empty()) report += "korvalt: " + error.Explanation() + "\n";
  return report;
}

}  // namespace korvalt
