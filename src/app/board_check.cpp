#include "app/board_check.h"

#include <cstdint>
#include <map>
#include <memory>

#include "app/run_driver.h"
#include "scan/line_reader.h"
#include "text/file_names.h"
#include "text/strings.h"

namespace korvalt {

namespace {

// The bytes of each bulletin the run committed, by the name it was created by.
using WrittenSizes = std::map<std::string, std::uint64_t, std::less<>>;

// A bulletin of the checking run: it only counts its bytes.
class CountedFile final : public OutputFile {
 public:
  // Keeps its own copy of the name but only a reference to the map, so the map must outlive the
  // file.
  CountedFile(WrittenSizes& written, std::string_view name) : written_(written), name_(name) {}
  void Write(const char*, std::size_t size) override { size_ += size; }
  // The size reaches the map only here. A file the run gives up before committing leaves no entry,
  // which BulletinState reports as not written. A second commit under the same name replaces the
  // first size.
  void Commit() override { written_[name_] = size_; }

 private:
  WrittenSizes& written_;
  std::string name_;
  std::uint64_t size_ = 0;
};

// The run's file system for a check: reads and the directory lock go to the board,
// a file is created only as far as the board's check of it goes, then counted.
class CheckingFileSystem final : public FileSystem {
 public:
  explicit CheckingFileSystem(FileSystem& board) : board_(board) {}

  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override {
    return board_.OpenForReading(dosName);
  }
  // The board's check comes first, so an error it throws stops the run before a counter exists.
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool) override {
    board_.CheckCreate(dosName);
    return std::make_unique<CountedFile>(Written, dosName);
  }
  // A host file (the web page's) is only counted too.
  std::unique_ptr<OutputFile> CreateOnHost(std::string_view hostPath, bool) override {
    return std::make_unique<CountedFile>(Written, hostPath);
  }
  // An unnamed file leaves nothing behind on the board.
  std::unique_ptr<ScratchFile> CreateScratch(std::string_view besideHostPath) override {
    return board_.CreateScratch(besideHostPath);
  }
  void CheckCreate(std::string_view dosName) override { board_.CheckCreate(dosName); }
  // A check changes nothing on the board, so what killed writers left stays there.
  void ClearLeftovers(std::string_view, std::string_view) override {}
  // Nothing is put in place, so the pair needs no joint step: each commit only records a size in
  // the map.
  void CommitTogether(OutputFile& first, OutputFile& second) override {
    first.Commit();
    second.Commit();
  }
  // This is the board's own lock, so a check takes its turn with other holders just as a run does.
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) override {
    return board_.LockDirectoryOf(dosName);
  }
  std::string FullPath(std::string_view name) override { return board_.FullPath(name); }
  std::string FindFile(std::string_view name, std::string_view directoryList) override {
    return board_.FindFile(name, directoryList);
  }
  std::string EnvValue(std::string_view name) override { return board_.EnvValue(name); }
  FileFacts Facts(std::string_view dosName) override { return board_.Facts(dosName); }
  std::vector<DriveMapping> Drives() override { return board_.Drives(); }

  // Each CountedFile refers to this map, so the object must stay where it is while such files
  // exist. CheckBoard reads it once the run is over.
  WrittenSizes Written;

 private:
  FileSystem& board_;
};

// Only a value of 1 goes without the "s": "0 bytes", "1 byte", "2 bytes". The unit must therefore
// be a noun with a regular plural.
std::string Count(std::uint64_t value, std::string_view unit) {
  return std::to_string(value) + " " + std::string(unit) + (value == 1 ? "" : "s");
}

// Lines as every reader of the program ends them; nothing when the file cannot be read.
std::optional<std::uint64_t> LineCount(FileSystem& files, std::string_view dosName) {
  try {
    LineReader reader(files.OpenForReading(dosName));
    std::uint64_t lines = 0;
    std::string_view line;
    while (reader.ReadLine(line, 0)) ++lines;
    reader.Close();
    return lines;
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

// Only the default branch uses Reference, written day first, then month and year.
std::string RunDescription(const ReportPeriod& period) {
  switch (period.Mode) {
    case RunMode::Today:
      return "today's calls so far, node 1 only";
    case RunMode::All:
      return "every call in the log, every node";
    default:
      return "yesterday's calls (" + NumberToText(period.Reference.Day) + "-" + NumberToText(period.Reference.Month) +
             "-" + NumberToText(period.Reference.Year) + "), every node";
  }
}

// The host path and what is there, for a file the run reads or replaces.
std::string FileState(const FileFacts& facts) {
  // Without a host path the other facts have nothing to describe, so this test comes first. Only a
  // regular file leaves the switch and gets its size shown, as in "readable, 1 byte". A kind added
  // without a case would reach that last line too and be worded as a regular file.
  if (facts.HostPath.empty()) return "no host path";
  std::string state = facts.HostPath + ": ";
  switch (facts.Is) {
    case FileFacts::Kind::Missing:
      return state + "missing";
    case FileFacts::Kind::Directory:
      return state + "a directory, not a file";
    case FileFacts::Kind::Other:
      return state + "no regular file, " + (facts.Readable ? "readable" : "not readable");
    case FileFacts::Kind::File:
      break;
  }
  return state + (facts.Readable ? "readable, " : "not readable, ") + Count(facts.Size, "byte");
}

// Builds the report line by line in text_. It holds references only, so the file system, trace and
// sizes must outlive it, and Write may be called once per object because it moves the text out.
class ReportWriter {
 public:
  ReportWriter(FileSystem& files, const RunTrace& trace, const WrittenSizes& written)
      : files_(files), trace_(trace), written_(written) {}

  std::string Write(const std::optional<RuntimeError>& failure) {
    Line("Run: " + RunDescription(trace_.Period));
    Line("Drives:");
    for (const DriveMapping& drive : files_.Drives())
      Line("  " + std::string{drive.Drive, ':', ' '} + drive.HostDirectory);
    Line("Configuration: " + files_.FullPath("KORVALT.CFG"));
    Line("  " + FileState(files_.Facts("KORVALT.CFG")));
    // The index, not just the entry, is passed on because trace_.Calls is matched to the nodes by
    // position. With no nodes in the trace the report goes straight to the result.
    for (std::size_t index = 0; index < trace_.Nodes.size(); ++index) Node(index);
    if (failure) {
      Line("Result: the run would stop with status " + NumberToText(failure->Code()) +
           " (reported below); nothing was changed");
    } else {
      Line("Result: the run would succeed; nothing was changed");
    }
    return std::move(text_);
  }

 private:
  void Line(const std::string& line) { text_ += line + "\n"; }

  // Numbers nodes from 1 for the reader, while index counts from 0. A missing log path still lets
  // the bulletins be reported; a missing base path ends the node's section.
  void Node(std::size_t index) {
    const std::string node = "Node " + NumberToText(static_cast<std::int32_t>(index + 1));
    const NodeEntry& entry = trace_.Nodes[index];
    std::string log(entry.ActivityLogPath.View());
    if (log.empty()) {
      Line(node + " activity log: none given in KORVALT.CFG");
    } else {
      FileFacts facts = files_.Facts(log);
      Line(node + " activity log: " + files_.FullPath(log));
      Line("  " + FileState(facts) + LogCounts(index, log, facts));
    }
    std::string base(entry.BulletinBasePath.View());
    if (base.empty()) {
      Line(node + " bulletins: none given in KORVALT.CFG");
      return;
    }
    Line(node + " bulletins: " + files_.FullPath(base + ".BBS") + ", " + files_.FullPath(base + ".SCR"));
    Line("  " + DirectoryState(base.substr(0, DirectoryLength(base))));
    // These names must be spelled exactly as the run passes them to Create, since BulletinState
    // looks them up in the map.
    for (const char* extension : {".BBS", ".SCR"}) Line("  " + BulletinState(base + extension));
  }

  std::string LogCounts(std::size_t index, const std::string& log, const FileFacts& facts) {
    // Other kinds are not opened for counting: reading a FIFO, for one, would take bytes meant for
    // its real reader.
    if (facts.Is != FileFacts::Kind::File || !facts.Readable) return "";
    std::string counts;
    if (std::optional<std::uint64_t> lines = LineCount(files_, log)) counts = ", " + Count(*lines, "line");
    // Calls may be shorter than Nodes when the run stops early. With one entry in it, node 1 gets
    // its call count and node 2 is shown as not scanned. A failed line count drops only the lines
    // part.
    if (index < trace_.Calls.size()) return counts + ", " + Count(trace_.Calls[index], "call") + " in the period";
    return counts + ", not scanned: the run stops before";
  }

  // On Linux, creating or renaming a file needs write permission on its directory, so this is
  // reported apart from the files.
  std::string DirectoryState(const std::string& directory) {
    FileFacts facts = files_.Facts(directory);
    if (facts.HostPath.empty()) return "directory " + files_.FullPath(directory) + ": no host path";
    std::string state = "directory " + facts.HostPath + ": ";
    if (facts.Is == FileFacts::Kind::Missing) return state + "missing";
    if (facts.Is != FileFacts::Kind::Directory) return state + "not a directory";
    return state + (facts.Writable ? "writable" : "not writable by this user");
  }

  // Joins the file now on the board with the size the run committed, for example "2048 bytes now,
  // 2100 bytes after the run".
  std::string BulletinState(const std::string& name) {
    FileFacts facts = files_.Facts(name);
    std::string now;
    if (facts.HostPath.empty()) {
      now = files_.FullPath(name) + ": no host path";
    } else if (facts.Is == FileFacts::Kind::File) {
      now = facts.HostPath + ": " + Count(facts.Size, "byte") + " now";
    } else if (facts.Is == FileFacts::Kind::Missing) {
      now = facts.HostPath + ": none now";
    } else {
      now = FileState(facts);
    }
    // The match is exact, letter case included. An entry of 0 bytes is an empty bulletin that was
    // committed; no entry means the run never got that far.
    auto written = written_.find(name);
    if (written == written_.end()) return now + ", not written: the run stops before";
    return now + ", " + Count(written->second, "byte") + " after the run";
  }

  FileSystem& files_;
  const RunTrace& trace_;
  const WrittenSizes& written_;
  std::string text_;
};

}  // namespace

BoardCheck CheckBoard(std::string_view modeWord, Host& host) {
  CheckingFileSystem files(host.Files);
  HeadlessDisplay quiet;  // the report is the output; no progress on the screen
  Host checking{files, host.Time, quiet, host.Keys, nullptr, host.Workers};
  // Declared outside the try block so that whatever the run recorded before an error is still
  // there for the report.
  RunTrace trace;
  BoardCheck check;
  try {
    RunProgram(modeWord, checking, &trace);
  } catch (const RuntimeError& error) {
    // Only a RuntimeError becomes part of the result; any other exception leaves CheckBoard
    // without a report.
    check.Failure = error;
  }
  // Outside the try block, so an error while the report is being made is not mistaken for one of
  // the run's.
  check.Report = ReportWriter(host.Files, trace, files.Written).Write(check.Failure);
  return check;
}

}  // namespace korvalt
