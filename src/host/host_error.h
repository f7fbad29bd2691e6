// The one place where a host failure becomes a DOS error code and the run-time
// error report. Every failing file, terminal or input operation throws
// RuntimeError; the program entry catches it, prints the report to standard error
// and exits with the code. Nothing else reports errors.
//
// The report's first line keeps one fixed form, which scripts may match; a
// second line, when there is something to explain, says it in Linux terms: the
// host file and the system's reason, or what KORVALT.CFG lacks.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korvalt {

// DOS error codes that scripts test for; any other host error keeps its errno value.
namespace DosError {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kLockViolation = 33;
constexpr int kReadFault = 100;
constexpr int kWriteFault = 101;
constexpr int kInvalidNumber = 106;
}  // namespace DosError

// A setting in the program's environment (KORVALT_DRIVES) that cannot be used:
// found before anything is touched, reported as its one line (what()), and the
// program exits with kSettingStatus (EX_CONFIG), which no DOS code uses.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
constexpr int kSettingStatus = 78;

// What the failing operation was doing: the same errno means a read or write fault
// depending on the direction.
enum class HostOperation { Open, Create, Read, Write };

class RuntimeError : public std::runtime_error {
 public:
  // explanation: the second line of the report without its "korvalt: ", or empty.
  RuntimeError(int code, std::string location, std::string explanation = {});
  int Code() const { return code_; }
  const std::string& Location() const { return location_; }
  const std::string& Explanation() const { return explanation_; }

 private:
  int code_;
  std::string location_;
  std::string explanation_;
};

// The DOS code for errno value err met while doing op.
int DosCodeForErrno(int err, HostOperation op);

// Throws RuntimeError with the DOS code for err; location names the file as the
// program named it, hostPath the host file it was mapped to (empty: none), whose
// report then explains the failure as "<host path>: <strerror(err)>".
[[noreturn]] void FailWithErrno(int err, HostOperation op, std::string_view location, std::string_view hostPath = {});
// The same with a DOS code chosen by the caller; err is the errno value that
// explains it (ENOENT for a missing directory, EISDIR for a directory).
[[noreturn]] void FailOnHostFile(int code, int err, std::string_view location, std::string_view hostPath);
[[noreturn]] void FailWithCode(int code, std::string_view location, std::string explanation = {});

// "Runtime error <code> at <location>." and a line end, then, when the error has an
// explanation, "korvalt: <explanation>" and a line end.
std::string RuntimeErrorReport(const RuntimeError& error);

}  // namespace korvalt
