// An output file for tests that keeps every byte written in a string of the test's.
#pragma once

#include <cstddef>
#include <string>

#include "host/files.h"

namespace korvalt {

class NotingFile final : public OutputFile {
 public:
  explicit NotingFile(std::string& bytes) : bytes_(bytes) {}
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void Commit() override {}

 private:
  std::string& bytes_;
};

}  // namespace korvalt
