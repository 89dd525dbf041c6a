// AudioClip, decoded 16-bit PCM sound, and the WAV and Ogg Vorbis decoders that produce it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

struct AudioClip {
  std::string name;
  int channels = 1;                   // 1 (mono) or 2 (stereo)
  int sampleRate = 44100;             // frames per second
  std::vector<std::int16_t> samples;  // interleaved: left, right, left, right... for stereo

  std::size_t frameCount() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double length() const {  // seconds
    return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0;
  }
};

// Limits every decoder enforces, so a hostile header cannot make us allocate gigabytes.
inline constexpr double kMaxClipSeconds = 600.0;
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 192000;
inline constexpr std::uintmax_t kMaxAudioFileBytes = 512u * 1024u * 1024u;

// A decoded clip, or the reason there is none. Clips are shared read-only once decoded: voices
// and backend buffers hold the same one.
struct AudioClipResult {
  std::shared_ptr<const AudioClip> clip;
  std::string error;  // "<name>: what is wrong", empty on success

  bool ok() const { return clip != nullptr; }
  explicit operator bool() const { return ok(); }
};

// `name` becomes the clip's name and leads every error text.
// WAV: RIFF/WAVE, PCM 8 or 16 bit, IEEE float 32 bit (plain or extensible format), mono or stereo.
AudioClipResult decodeWav(std::span<const std::uint8_t> bytes, std::string_view name);
// Ogg Vorbis, mono or stereo; chained streams must keep one channel count and rate.
AudioClipResult decodeOgg(std::span<const std::uint8_t> bytes, std::string_view name);
// Picks the decoder by content (RIFF or OggS magic), not by file name.
AudioClipResult decodeAudio(std::span<const std::uint8_t> bytes, std::string_view name);
// Reads and decodes a file; the clip is named after the file's stem ("click" for "ui/click.wav")
// and errors name the path.
AudioClipResult loadAudioFile(const std::filesystem::path& path);

// 16-bit PCM WAV bytes of a clip, for the content tools that generate sounds.
std::vector<std::uint8_t> encodeWav(const AudioClip& clip);

}  // namespace curbside
