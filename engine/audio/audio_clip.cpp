// WAV and Ogg Vorbis decoding into AudioClip, strict on every size a file claims.
#include "engine/audio/audio_clip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>

namespace curbside {
namespace {

// Turns WAV or Ogg Vorbis bytes into an AudioClip of interleaved 16-bit samples, and writes such a
// clip back out as a 16-bit PCM WAV. loadAudioFile reads a whole file into memory, decodeAudioAs
// picks a decoder from the first four bytes, and that decoder checks the header before it sets
// aside room for samples. The first problem found ends the decode and comes back as text prefixed
// with the source, so no partly decoded clip is returned. Calls share no state.
AudioClipResult failure(std::string_view where, const std::string& what) {
  AudioClipResult r;
  r.error = std::string(where) + ": " + what;
  return r;
}

AudioClipResult success(AudioClip clip) {
  AudioClipResult r;
  r.clip = std::make_shared<const AudioClip>(std::move(clip));
  return r;
}

// Built byte by byte, low byte first, so odd offsets and the host's byte order do not matter.
// There is no bounds check: the caller must know that `at + 1` lies inside the span.
std::uint16_t readU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit. The caller must have checked that four bytes are there.
std::uint32_t readU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The array type admits only four-character literals plus their terminator. Input too short to
// hold the tag gives false instead of a read past the end.
bool hasTag(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

// Replaces control and non-ASCII bytes with '?' so a damaged chunk name cannot garble the error
// text. Needs four readable bytes at `at`.
std::string printableTag(std::span<const std::uint8_t> b, std::size_t at) {
  std::string s;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = static_cast<char>(b[at + i]);
    s += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return s;
}

std::string rateRangeProblem(long rate) {
  return "sample rate " + std::to_string(rate) + " Hz is outside " +
         std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate) + " Hz";
}

// The measured length is passed when it is known up front; the Ogg loop leaves it out because it
// gives up before reaching the end.
std::string tooLongProblem(std::optional<double> seconds = std::nullopt) {
  std::string text = "audio is longer than the limit of " +
                     std::to_string(static_cast<int>(kMaxClipSeconds)) + " s";
  if (seconds) {
    char length[32];
    std::snprintf(length, sizeof length, " (%.3f s)", *seconds);
    text += length;
  }
  return text;
}

// Scales by 32767 on both sides, so 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384
// (16383.5 rounded away from zero). Infinities clamp to full scale. NaN needs its own test because
// clamp would let it through to lround, which has no defined result for it.
std::int16_t floatToPcm(float v) {
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}

struct WavFormat {
  int formatTag = 0;  // 1 PCM, 3 IEEE float (after unwrapping the extensible form)
  int channels = 0;
  long sampleRate = 0;
  // Bytes in one frame, that is one sample for every channel. readWavFormat accepts only channels
  // * bits / 8, so it is nonzero when the decoder divides by it.
  int blockAlign = 0;
  int bits = 0;
};

constexpr int kWavPcm = 1;
constexpr int kWavFloat = 3;
constexpr int kWavExtensible = 0xFFFE;

// Reads and checks a fmt chunk body; returns the problem, or nothing when usable.
std::optional<std::string> readWavFormat(std::span<const std::uint8_t> body, WavFormat& f) {
  // The fields read below end at byte 15, so this check has to come before them.
  if (body.size() < 16) {
    return "fmt chunk is " + std::to_string(body.size()) + " bytes, needs at least 16";
  }
  f.formatTag = readU16(body, 0);
  f.channels = readU16(body, 2);
  f.sampleRate = static_cast<long>(readU32(body, 4));
  f.blockAlign = readU16(body, 12);
  f.bits = readU16(body, 14);
  if (f.formatTag == kWavExtensible) {
    // The sub-format GUID fills bytes 24 to 39, hence 40. Its leading tag replaces formatTag, so
    // the checks below treat wrapped and plain formats alike.
    if (body.size() < 40) return std::string("extensible fmt chunk is shorter than 40 bytes");
    f.formatTag = readU16(body, 24);  // first two bytes of the sub-format GUID
  }
  if (f.channels != 1 && f.channels != 2) {
    return "has " + std::to_string(f.channels) + " channels; only mono and stereo are supported";
  }
  if (f.sampleRate < kMinSampleRate || f.sampleRate > kMaxSampleRate) {
    return rateRangeProblem(f.sampleRate);
  }
  bool supported = (f.formatTag == kWavPcm && (f.bits == 8 || f.bits == 16)) ||
                   (f.formatTag == kWavFloat && f.bits == 32);
  if (!supported) {
    return "unsupported sample format (format " + std::to_string(f.formatTag) + ", " +
           std::to_string(f.bits) + " bits); PCM 8/16 bit and float 32 bit are supported";
  }
  // 16-bit stereo must say 2 * 16 / 8 = 4. The decoder counts frames by block align but steps
  // through samples by bits; a claimed 2 here would double the frame count and send the reads past
  // the chunk.
  if (f.blockAlign != f.channels * f.bits / 8) {
    return "block align " + std::to_string(f.blockAlign) + " does not match " +
           std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
  }
  return std::nullopt;
}

AudioClipResult decodeWavAs(std::span<const std::uint8_t> bytes, std::string_view clipName,
                            std::string_view where) {
  if (bytes.size() < 12) {
    return failure(where,
                   "too short for a WAV header (" + std::to_string(bytes.size()) + " bytes)");
  }
  if (!hasTag(bytes, 0, "RIFF") || !hasTag(bytes, 8, "WAVE")) {
    return failure(where, "not a RIFF/WAVE file");
  }
  const std::uint32_t riffSize = readU32(bytes, 4);
  // The size counts everything after the first 8 bytes, including the "WAVE" tag, so 4 is the
  // least it can be. The subtraction cannot wrap, as at least 12 bytes are present. Bytes beyond
  // the claimed size are ignored.
  if (riffSize < 4 || riffSize > bytes.size() - 8) {
    return failure(where, "RIFF size " + std::to_string(riffSize) + " does not fit the file (" +
                              std::to_string(bytes.size()) + " bytes)");
  }
  const std::size_t end = 8 + static_cast<std::size_t>(riffSize);

  std::optional<WavFormat> format;
  std::optional<std::span<const std::uint8_t>> data;
  std::size_t pos = 12;
  // pos never passes end, which keeps this unsigned subtraction from wrapping: each chunk is
  // checked to fit, and the pad byte is skipped only when pos is still short of end.
  while (end - pos >= 8) {  // fewer than 8 bytes left is trailing padding
    const std::size_t size = readU32(bytes, pos + 4);
    const std::size_t body = pos + 8;
    // Compared against the room left rather than as body + size, which could wrap where size_t is
    // 32 bits.
    if (size > end - body) {
      return failure(where, "chunk '" + printableTag(bytes, pos) + "' at byte " +
                                std::to_string(pos) + " claims " + std::to_string(size) +
                                " bytes, past the end of the file");
    }
    // The first fmt and the first data chunk count; repeats and unknown chunks are stepped over.
    // Data is only remembered here and converted after the loop, so the two may come in either
    // order.
    if (hasTag(bytes, pos, "fmt ") && !format) {
      WavFormat f;
      if (auto problem = readWavFormat(bytes.subspan(body, size), f)) {
        return failure(where, *problem);
      }
      format = f;
    } else if (hasTag(bytes, pos, "data") && !data) {
      data = bytes.subspan(body, size);
    }
    pos = body + size;
    if ((size & 1) != 0 && pos < end) ++pos;  // chunks are padded to an even length
  }
  if (!format) return failure(where, "no fmt chunk");
  if (!data) return failure(where, "no data chunk");

  const WavFormat& f = *format;
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames and leave
  // 2 bytes unused.
  const std::size_t frames = data->size() / static_cast<std::size_t>(f.blockAlign);
  if (frames == 0) return failure(where, "data chunk holds no samples");
  const double seconds = static_cast<double>(frames) / static_cast<double>(f.sampleRate);
  // Checked before the resize below, so an overlong file is turned away without allocating its
  // samples.
  if (seconds > kMaxClipSeconds) return failure(where, tooLongProblem(seconds));

  AudioClip clip;
  clip.name = std::string(clipName);
  clip.channels = f.channels;
  clip.sampleRate = static_cast<int>(f.sampleRate);
  const std::size_t count = frames * static_cast<std::size_t>(f.channels);
  clip.samples.resize(count);
  const std::uint8_t* in = data->data();
  for (std::size_t i = 0; i < count; ++i) {
    if (f.bits == 8) {  // unsigned, 128 is silence
      // Maps 0 to -32768, 128 to 0 and 255 to 32512.
      clip.samples[i] = static_cast<std::int16_t>((in[i] - 128) * 256);
    } else if (f.bits == 16) {
      // The cast keeps the bit pattern, so 0xFFFF becomes -1.
      clip.samples[i] = static_cast<std::int16_t>(readU16(*data, i * 2));
    } else {
      clip.samples[i] = floatToPcm(std::bit_cast<float>(readU32(*data, i * 4)));
    }
  }
  return success(std::move(clip));
}

// vorbisfile reads through these callbacks, so a clip never needs a temporary file.
struct MemoryStream {
  // A view, not a copy: the caller's bytes must outlive the stream.
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

// Follows fread: returns whole items, not bytes, and 0 at the end of the data. With 10 bytes left
// and a size of 4 it copies 2 items and leaves 2 bytes unread. The subtraction relies on
// memorySeek keeping pos within the span.
std::size_t memoryRead(void* out, std::size_t size, std::size_t count, void* source) {
  auto& s = *static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const std::size_t n = std::min(count, (s.bytes.size() - s.pos) / size);
  if (n > 0) std::memcpy(out, s.bytes.data() + s.pos, n * size);
  s.pos += n * size;
  return n;
}

int memorySeek(void* source, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<MemoryStream*>(source);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  const ogg_int64_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s.pos)
                                                : static_cast<ogg_int64_t>(s.bytes.size());
  // Tested before adding, so a huge offset cannot overflow. Landing exactly at the end is allowed,
  // and vorbisfile needs it to learn the length through memoryTell. A refused seek leaves pos
  // where it was.
  if (offset < -base || offset > static_cast<ogg_int64_t>(s.bytes.size()) - base) return -1;
  s.pos = static_cast<std::size_t>(base + offset);
  return 0;
}

long memoryTell(void* source) {
  return static_cast<long>(static_cast<MemoryStream*>(source)->pos);
}

std::string vorbisOpenProblem(int code) {
  switch (code) {
    case OV_ENOTVORBIS:
      return "Ogg stream is not Vorbis";
    case OV_EBADHEADER:
      return "damaged Vorbis header";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    default:
      return "cannot read the Ogg stream (error " + std::to_string(code) + ")";
  }
}

// Ties ov_clear to scope, so every early return in decodeOggAs releases the decoder. file_ keeps a
// pointer to stream_, which is why the object can be neither copied nor moved. Check that
// openResult() is 0 before using get().
class VorbisFile {
 public:
  explicit VorbisFile(std::span<const std::uint8_t> bytes) : stream_{bytes, 0} {
    // No close callback, since the bytes belong to the caller.
    ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    openResult_ = ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks);
  }
  ~VorbisFile() {
    if (openResult_ == 0) ov_clear(&file_);  // a failed open has already cleaned up
  }
  VorbisFile(const VorbisFile&) = delete;
  VorbisFile& operator=(const VorbisFile&) = delete;

  int openResult() const { return openResult_; }
  OggVorbis_File* get() { return &file_; }

 private:
  MemoryStream stream_;
  OggVorbis_File file_{};
  int openResult_ = -1;
};

AudioClipResult decodeOggAs(std::span<const std::uint8_t> bytes, std::string_view clipName,
                            std::string_view where) {
  VorbisFile vf(bytes);
  if (vf.openResult() != 0) return failure(where, vorbisOpenProblem(vf.openResult()));
  const vorbis_info* info = ov_info(vf.get(), -1);
  if (info == nullptr) return failure(where, "Vorbis stream has no info header");
  const int channels = info->channels;
  const long rate = info->rate;
  if (channels != 1 && channels != 2) {
    return failure(
        where, "has " + std::to_string(channels) + " channels; only mono and stereo are supported");
  }
  if (rate < kMinSampleRate || rate > kMaxSampleRate) return failure(where, rateRangeProblem(rate));

  // The declared length comes from the last page's granule position, which a file can fake, so
  // the limit is checked again while decoding.
  const std::size_t maxFrames = static_cast<std::size_t>(kMaxClipSeconds * rate);
  // Can be a negative error code; that passes the limit test and reserves nothing, leaving the
  // check in the loop to bound the length.
  const ogg_int64_t declared = ov_pcm_total(vf.get(), -1);
  if (declared > static_cast<ogg_int64_t>(maxFrames)) {
    return failure(where, tooLongProblem(static_cast<double>(declared) / rate));
  }

  AudioClip clip;
  clip.name = std::string(clipName);
  clip.channels = channels;
  clip.sampleRate = static_cast<int>(rate);
  // Reserves at most 30 seconds, so a false length cannot claim much memory. At 44100 Hz a
  // declared 60 s (2646000 frames) reserves 1323000 frames, and the vector grows from there if the
  // audio really is longer.
  const std::size_t reserveFrames = std::min<std::size_t>(
      declared > 0 ? static_cast<std::size_t>(declared) : 0, static_cast<std::size_t>(rate) * 30);
  clip.samples.reserve(reserveFrames * static_cast<std::size_t>(channels));

  const std::size_t maxSamples = maxFrames * static_cast<std::size_t>(channels);
  char buffer[8192];
  for (;;) {
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples. The result is a byte count, often less than
    // the buffer holds, with 0 at the end of the stream.
    const long n = ov_read(vf.get(), buffer, sizeof buffer, 0, 2, 1, &section);
    if (n == 0) break;
    // OV_HOLE is itself negative, so it must be tested before the general error below to get its
    // own message. vorbisfile could read on after a gap, but here it fails the clip.
    if (n == OV_HOLE) {
      return failure(where, "damaged Ogg stream (data missing after frame " +
                                std::to_string(clip.frameCount()) + ")");
    }
    if (n < 0) return failure(where, "corrupt Vorbis data (error " + std::to_string(n) + ")");
    // Chained streams may switch format between sections, while a clip has one channel count and
    // one rate for all its samples. Checked before this block is appended.
    const vorbis_info* part = ov_info(vf.get(), section);
    if (part == nullptr || part->channels != channels || part->rate != rate) {
      return failure(where, "chained Ogg stream changes its channel count or sample rate");
    }
    const std::size_t count = static_cast<std::size_t>(n) / 2;
    // Tested before appending, so the clip never grows past the limit even when the declared
    // length was too small.
    if (clip.samples.size() + count > maxSamples) {
      return failure(where, tooLongProblem());
    }
    const auto* raw = reinterpret_cast<const std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
      clip.samples.push_back(static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    }
  }
  if (clip.samples.empty()) return failure(where, "Ogg Vorbis stream holds no samples");
  clip.samples.shrink_to_fit();
  return success(std::move(clip));
}

// The content decides the format, not the file extension.
AudioClipResult decodeAudioAs(std::span<const std::uint8_t> bytes, std::string_view clipName,
                              std::string_view where) {
  if (bytes.empty()) return failure(where, "is empty");
  if (hasTag(bytes, 0, "RIFF")) return decodeWavAs(bytes, clipName, where);
  if (hasTag(bytes, 0, "OggS")) return decodeOggAs(bytes, clipName, where);
  return failure(where, "neither a WAV nor an Ogg Vorbis file");
}

// Keeps the low 16 bits, low byte first, the order readU16 expects; higher bits are dropped.
void appendU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  appendU16(out, v & 0xffff);
  appendU16(out, v >> 16);
}

}  // namespace

// The name serves both as the clip's name and as the prefix of error messages.
AudioClipResult decodeWav(std::span<const std::uint8_t> bytes, std::string_view name) {
  return decodeWavAs(bytes, name, name);
}

AudioClipResult decodeOgg(std::span<const std::uint8_t> bytes, std::string_view name) {
  return decodeOggAs(bytes, name, name);
}

AudioClipResult decodeAudio(std::span<const std::uint8_t> bytes, std::string_view name) {
  return decodeAudioAs(bytes, name, name);
}

AudioClipResult loadAudioFile(const std::filesystem::path& path) {
  const std::string where = path.string();
  std::error_code ec;
  // The error code is ignored here: a missing path gives false, and file_size then sets `ec` again
  // for the report.
  if (std::filesystem::is_directory(path, ec)) return failure(where, "is a directory");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return failure(where, "cannot read audio file (" + ec.message() + ")");
  // Checked before the buffer is allocated at this size.
  if (size > kMaxAudioFileBytes) {
    return failure(where, "file is " + std::to_string(size) + " bytes, over the limit of " +
                              std::to_string(kMaxAudioFileBytes) + " bytes");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure(where, "cannot open audio file");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // Catches a file that shrank after its size was taken, or a read that failed part way.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    return failure(
        where, "read " + std::to_string(in.gcount()) + " of " + std::to_string(size) + " bytes");
  }
  // For "sfx/horn.wav" the clip is named "horn", while errors show the whole path.
  return decodeAudioAs(bytes, path.stem().string(), where);
}

// Writes the plain 16-byte fmt chunk that readWavFormat accepts, so decodeWav can read the result
// back. The data size is always even, so no pad byte is needed.
std::vector<std::uint8_t> encodeWav(const AudioClip& clip) {
  const auto channels = static_cast<std::uint32_t>(clip.channels);
  const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(clip.frameCount() * channels * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The 44-byte header less the 8 bytes this size leaves out. 100 stereo frames give 400 data
  // bytes, a size of 436 and 444 bytes in all.
  appendU32(out, 36 + dataBytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  appendU32(out, 16);
  appendU16(out, kWavPcm);
  appendU16(out, channels);
  appendU32(out, rate);
  // Bytes per second, followed by block align and bits per sample.
  appendU32(out, rate * channels * 2);
  appendU16(out, channels * 2);
  appendU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  appendU32(out, dataBytes);
  for (std::size_t i = 0; i < dataBytes / 2; ++i) {
    appendU16(out, static_cast<std::uint16_t>(clip.samples[i]));
  }
  return out;
}

}  // namespace curbside
