// TraceWriter: writes the trace stream and every log line to a file as JSON lines, each with the
// frame it happened in.
#pragma once

#include <filesystem>
#include <fstream>

namespace curbside {

class TraceWriter {
 public:
  explicit TraceWriter(const std::filesystem::path& file);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return static_cast<bool>(out_); }

 private:
  std::ofstream out_;
  int traceSink_ = 0, logSink_ = 0;
};

}  // namespace curbside
