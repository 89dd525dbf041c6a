// LogFile: the run's log lines in a file of bounded size, the run before kept as ".1".
#include "engine/core/log_file.h"

#include <string>

#include "engine/core/log.h"

namespace curbside {

LogFile::LogFile(const std::filesystem::path& path, std::uintmax_t maxBytes) : maxBytes_(maxBytes) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::filesystem::path previous = path;
    previous += ".1";
    std::filesystem::rename(path, previous, ec);
  }
  out_.open(path, std::ios::trunc);
  if (!out_) return;
  sinkId_ = Log::addSink([this](const LogLine& line) {
    std::lock_guard lock(mutex_);
    if (full_) return;
    std::string text = line.level == LogLevel::info
                           ? line.text
                           : std::string(toString(line.level)) + ": " + line.text;
    text += '\n';
    if (written_ + text.size() > maxBytes_) {
      // The start of a run usually says what went wrong; a runaway loop must not fill the disk.
      out_ << "log: the file reached " << maxBytes_ << " bytes; later lines are not written\n";
      out_.flush();
      full_ = true;
      return;
    }
    out_ << text;
    out_.flush();  // a crash must not take the last lines with it
    written_ += text.size();
  });
}

LogFile::~LogFile() {
  if (sinkId_) Log::removeSink(sinkId_);
}

}  // namespace curbside
