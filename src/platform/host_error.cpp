/*
 * Maps host errno values to DOS error codes and throws them with the caller's file name as
 * RuntimeError, whose message and printed report share one line format.
 */
#include "platform/host_error.h"

#include <cerrno>

namespace korvalt {

namespace {
std::string ReportLine(int code, const std::string& location) {
  return "Runtime error " + std::to_string(code) + " at " + location + ".";
}
}  // namespace

RuntimeError::RuntimeError(int code, std::string location)
    : std::runtime_error(ReportLine(code, location)),
      code_(code),
      location_(std::move(location)) {}

int DosCodeForErrno(int err, HostOperation op) {
  switch (err) {
    case ENOENT:
      // ENOENT on Create becomes PathNotFound, since a file about to be made need not exist yet
      // and so a directory on the way to it must be missing.
      return (op == HostOperation::Open) ? DosError::FileNotFound : DosError::PathNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return DosError::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::WriteFault;
    case EIO:
      return (op == HostOperation::Read || op == HostOperation::Open) ? DosError::ReadFault : DosError::WriteFault;
    default:
      // An errno without a case above goes out under its own number: EINVAL, for one, is reported
      // as 22 on Linux.
      return err;
  }
}

void FailWithErrno(int err, HostOperation op, std::string_view location) {
  throw RuntimeError(DosCodeForErrno(err, op), std::string(location));
}

void FailWithCode(int code, std::string_view location) { throw RuntimeError(code, std::string(location)); }

// Made from the code and location rather than what(), which a NUL in the name would cut.
std::string RuntimeErrorReport(const RuntimeError& error) {
  return ReportLine(error.Code(), error.Location()) + "\n";
}

}  // namespace korvalt
