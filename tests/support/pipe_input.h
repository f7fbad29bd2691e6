// Input from a pipe that has been written and closed: a scripted session.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>

namespace korvalt {

class PipeInput {
 public:
  explicit PipeInput(const std::string& bytes) {
    if (pipe(fds_) != 0) throw std::runtime_error("pipe failed");
    if (write(fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write failed");
    }
    close(fds_[1]);
  }
  ~PipeInput() { close(fds_[0]); }
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;
  int Fd() const { return fds_[0]; }

 private:
  int fds_[2];
};

}  // namespace korvalt
