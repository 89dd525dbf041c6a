// Decoding WAV and Ogg Vorbis clips: exact samples, tolerance of extra chunks, errors on bad input.
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <random>

namespace curbside {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped, so callers can pass a wider value.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
// Low half first, so the four bytes come out little-endian on any host: 0x11223344 becomes 44 33
// 22 11.
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

// The id is copied out as it stands, so it must be exactly four characters; "fmt " needs its
// trailing space. Setting claimedSize changes only the size field and leaves the body bytes alone,
// which is how the malformed cases are built.
struct Chunk {
  std::string id;
  Bytes body;
  std::optional<std::uint32_t> claimedSize = std::nullopt;  // a lie about the body's size
};

// A RIFF/WAVE file of the given chunks, padded to even sizes the way writers do.
Bytes riff(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> claimedRiffSize = {}) {
  // The four zeros hold the place of the RIFF size, which is known only once every chunk has been
  // appended.
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    b.insert(b.end(), c.id.begin(), c.id.end());
    // The size field leaves out the pad byte: a body of 3 bytes claims 3 but takes up 4.
    put32(b, c.claimedSize.value_or(static_cast<std::uint32_t>(c.body.size())));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // Padding follows the real body, not the claimed size, so a false claim does not shift the
    // chunks after it.
    if (c.body.size() % 2 == 1) b.push_back(0);
  }
  // The RIFF size leaves out the id and the size field themselves, 8 bytes. With a 16-byte fmt
  // body and 4 bytes of data the file is 12 + 24 + 12 = 48 bytes and the size is 40.
  const auto size = claimedRiffSize.value_or(static_cast<std::uint32_t>(b.size() - 8));
  for (int i = 0; i < 4; ++i) b[4 + i] = (size >> (8 * i)) & 0xff;
  return b;
}

// Gives the 16-byte body of a plain fmt chunk. A negative blockAlign means "work it out": 2
// channels of 16 bits give 2 * 16 / 8 = 4. Passing a value lets a test contradict the other
// fields, and the byte rate then follows the passed value too.
Bytes fmtBody(int tag, int channels, std::uint32_t rate, int bits, int blockAlign = -1) {
  if (blockAlign < 0) blockAlign = channels * bits / 8;
  Bytes b;
  put16(b, tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * blockAlign);
  put16(b, blockAlign);
  put16(b, bits);
  return b;
}

Chunk fmt(int tag, int channels, std::uint32_t rate, int bits) {
  return {"fmt ", fmtBody(tag, channels, rate, bits)};
}

// Each float goes out as its bit pattern through put32, so NaN and the infinities reach the
// decoder unchanged.
Bytes floatBytes(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) put32(b, std::bit_cast<std::uint32_t>(v));
  return b;
}

TEST(WavDecode, EightBitMonoMapsUnsignedToSigned) {
  auto r = decodeWav(riff({fmt(1, 1, 8000, 8), {"data", {0, 128, 255, 64}}}), "beep");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->name, "beep");
  EXPECT_EQ(r.clip->channels, 1);
  EXPECT_EQ(r.clip->sampleRate, 8000);
  // Unsigned 8-bit audio has its zero at 128, so a sample is (v - 128) * 256: 0 gives -32768, 255
  // gives 127 * 256 = 32512 and 64 gives -16384. The top value therefore stops short of 32767.
  EXPECT_EQ(r.clip->samples, (std::vector<std::int16_t>{-32768, 0, 32512, -16384}));
  EXPECT_DOUBLE_EQ(r.clip->length(), 4.0 / 8000);
}

TEST(WavDecode, SixteenBitStereoKeepsInterleavedFrames) {
  const std::vector<std::int16_t> want = {1, -1, 32767, -32768, 1000, -1000};
  Bytes data;
  for (auto s : want) put16(data, static_cast<std::uint16_t>(s));
  auto r = decodeWav(riff({fmt(1, 2, 22050, 16), {"data", data}}), "engine");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->channels, 2);
  // A frame is one sample for each channel, so 6 samples in stereo are 3 frames. The length below
  // is counted in frames as well; counting samples would double it.
  EXPECT_EQ(r.clip->frameCount(), 3u);
  EXPECT_EQ(r.clip->samples, want);
  EXPECT_DOUBLE_EQ(r.clip->length(), 3.0 / 22050);
}

TEST(WavDecode, FloatIsClampedAndNanIsSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Bytes data = floatBytes({0.0f, 1.0f, -1.0f, 0.5f, 2.0f, nan, -inf});
  // Full scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. 0.5 gives 16383.5,
  // which rounds to 16384. 2.0 and -infinity are clamped to full scale first, and NaN becomes 0.
  const std::vector<std::int16_t> want = {0, 32767, -32767, 16384, 32767, 0, -32767};
  // The plain float format and the extensible one with a float sub-format read the same.
  Bytes extensible = fmtBody(0xFFFE, 1, 48000, 32);
  put16(extensible, 22);        // extension size
  put16(extensible, 32);        // valid bits
  put32(extensible, 0x4);       // channel mask
  put16(extensible, 3);         // sub-format GUID starts with the format tag
  // The 16 plain bytes plus the 2-byte extension size plus its 22 bytes make 40. Those 22 are
  // valid bits (2), channel mask (4) and GUID (16), of which the first two bytes were written
  // above.
  extensible.resize(40, 0x11);  // rest of the GUID
  for (const Chunk& f : {fmt(3, 1, 48000, 32), Chunk{"fmt ", extensible}}) {
    auto r = decodeWav(riff({f, {"data", data}}), "wind");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->samples, want);
  }
}

TEST(WavDecode, ToleratesExtraChunksPaddingAndTrailingBytes) {
  Bytes data;
  for (std::int16_t s : {5, -5, 7}) put16(data, static_cast<std::uint16_t>(s));
  // Odd-sized chunks before fmt, data before fmt, a second data chunk, a last chunk without its
  // pad byte, and junk after the RIFF end.
  Bytes file = riff({{"LIST", {'I', 'N', 'F'}},
                     {"data", data},
                     {"fact", {1, 0, 0, 0}},
                     fmt(1, 1, 44100, 16),
                     {"data", {9, 9}},
                     {"junk", {1, 2, 3}}});
  // The "junk" body has 3 bytes, so riff() padded it; dropping that byte leaves a file that ends
  // on an odd chunk.
  file.pop_back();  // the last pad byte
  // riff() stamped its size before the pad was dropped. Left as it was, the size would be one too
  // large and the 'x' added below would fall inside the RIFF data as the pad.
  const auto riffSize = static_cast<std::uint32_t>(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = (riffSize >> (8 * i)) & 0xff;
  // Added after the size is settled, so these bytes lie beyond the RIFF end.
  file.insert(file.end(), {'x', 'y', 'z'});
  auto r = decodeWav(file, "tolerant");
  ASSERT_TRUE(r) << r.error;
  // The first data chunk wins although it comes before fmt. Had the second been taken or appended,
  // its bytes 9, 9 would show up as the sample 0x0909 = 2313.
  EXPECT_EQ(r.clip->samples, (std::vector<std::int16_t>{5, -5, 7}));
}

TEST(WavDecode, MalformedInputGivesAnError) {
  const Chunk data8{"data", {1, 2, 3, 4}};
  Bytes truncated = riff({fmt(1, 1, 8000, 8), {"data", Bytes(100, 0)}});
  // The whole file is 12 + 24 + 108 = 144 bytes and its RIFF size says 136. Cut to 60 bytes, it
  // must fail on that size before the data chunk's own claim is looked at.
  truncated.resize(60);
  Bytes bigEndian = riff({fmt(1, 1, 8000, 8), data8});
  bigEndian[3] = 'X';  // RIFX
  // The text in mentions is only a fragment of the error, enough to show which check refused the
  // input without pinning the full wording.
  struct Case {
    const char* what;
    Bytes bytes;
    const char* mentions;
  };
  // Apart from the fault under test the inputs stay well formed, so that the expected check is the
  // one that answers. "block align lies" claims 1 where 2 channels of 16 bits need 4; "short
  // extensible" has the extensible tag on a 16-byte body with no extension; "over ten minutes" has
  // 600001 frames at 1000 Hz, one frame past 600 s.
  const std::vector<Case> cases = {
      {"empty", {}, "too short"},
      {"header cut short", {'R', 'I', 'F', 'F', 4, 0, 0}, "too short"},
      {"big-endian RIFX", bigEndian, "not a RIFF"},
      {"truncated file", truncated, "RIFF size"},
      {"RIFF size zero", riff({fmt(1, 1, 8000, 8), data8}, 0), "RIFF size"},
      {"data size past end", riff({fmt(1, 1, 8000, 8), {"data", {1, 2}, 1000}}), "past the end"},
      {"data size 4 GB", riff({fmt(1, 1, 8000, 8), {"data", {1, 2}, 0xFFFFFFFFu}}), "past the end"},
      {"fmt size past end", riff({{"fmt ", fmtBody(1, 1, 8000, 8), 0x7FFFFFF0u}}), "past the end"},
      {"fmt too small", riff({{"fmt ", Bytes(12, 1)}, data8}), "at least 16"},
      {"zero channels", riff({fmt(1, 0, 8000, 8), data8}), "0 channels"},
      {"three channels", riff({fmt(1, 3, 8000, 8), data8}), "3 channels"},
      {"sample rate zero", riff({fmt(1, 1, 0, 8), data8}), "sample rate 0"},
      {"absurd sample rate", riff({fmt(1, 1, 4000000000u, 8), data8}), "sample rate"},
      {"24-bit PCM", riff({fmt(1, 1, 8000, 24), data8}), "unsupported"},
      {"16-bit float", riff({fmt(3, 1, 8000, 16), data8}), "unsupported"},
      {"compressed", riff({fmt(2, 1, 8000, 4), data8}), "unsupported"},
      {"block align lies", riff({{"fmt ", fmtBody(1, 2, 8000, 16, 1)}, data8}), "block align"},
      {"short extensible", riff({fmt(0xFFFE, 1, 8000, 16), data8}), "extensible"},
      {"no fmt", riff({data8}), "no fmt"},
      {"no data", riff({fmt(1, 1, 8000, 8)}), "no data"},
      {"empty data", riff({fmt(1, 1, 8000, 8), {"data", {}}}), "no samples"},
      {"over ten minutes", riff({fmt(1, 1, 1000, 8), {"data", Bytes(600001, 128)}}), "limit"},
  };
  for (const Case& c : cases) {
    auto r = decodeWav(c.bytes, "bad.wav");
    EXPECT_FALSE(r) << c.what;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(r.error.rfind("bad.wav: ", 0), 0u) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.what << ": " << r.error;
  }
}

TEST(WavEncode, RoundTripsThroughTheDecoder) {
  // Both ends of the 16-bit range are included, so a change of scale or a clamp to -32767 on the
  // way would show. Six samples in two channels are three whole frames.
  AudioClip clip{"horn", 2, 32000, {0, 1, -1, 32767, -32768, 12345}};
  auto r = decodeWav(encodeWav(clip), "horn");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->channels, 2);
  EXPECT_EQ(r.clip->sampleRate, 32000);
  EXPECT_EQ(r.clip->samples, clip.samples);
}

// Encodes `frames` of a sine at `amplitude` with libvorbisenc.
Bytes encodeSineOgg(int channels, int rate, int frames, float amplitude) {
  vorbis_info info;
  vorbis_info_init(&info);
  // An empty result tells the caller that the encoder refused these settings.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) return {};
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 7);

  Bytes out;
  ogg_page page;
  // An ogg_page only points into memory owned by the stream, and later calls on the stream may
  // reuse it, so header and body are copied out at once.
  auto emit = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header, commentHeader, codeHeader;
  // A Vorbis stream must open with these three packets in this order. The flush after them closes
  // the page even if it is not full, because audio data has to begin on a fresh page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  while (ogg_stream_flush(&stream, &page) != 0) emit(page);

  // Takes out whatever the encoder has ready: each finished block is analysed, passed through
  // bitrate management and turned into packets. Pages are written here only once they are full;
  // the remainder waits for the flush after the last drain.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) emit(page);
      }
    }
  };
  constexpr int kChunk = 1024;
  for (int start = 0; start < frames; start += kChunk) {
    // The last chunk may be shorter: 22050 frames are 21 chunks of 1024 and one of 546.
    const int n = std::min(kChunk, frames - start);
    // The buffer is asked for anew for every chunk, since its pointers hold only until the samples
    // are handed over with vorbis_analysis_wrote.
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i) {
      // The phase comes from the absolute frame number, so the sine runs on without a jump between
      // chunks.
      const float v = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f *
                                           static_cast<float>(start + i) / rate);
      for (int c = 0; c < channels; ++c) buffer[c][i] = v;
    }
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Writing zero frames marks the end of the stream. Without it the last samples would stay in the
  // encoder, and the final page would not carry the exact length.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) emit(page);

  // The block and the dsp state go before the info, because the dsp state refers to the info it
  // was set up with.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

TEST(OggDecode, RoundTripsASine) {
  for (int channels : {1, 2}) {
    const Bytes ogg = encodeSineOgg(channels, 44100, 22050, 0.5f);
    ASSERT_FALSE(ogg.empty());
    auto r = decodeOgg(ogg, "siren");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->name, "siren");
    EXPECT_EQ(r.clip->channels, channels);
    EXPECT_EQ(r.clip->sampleRate, 44100);
    // Vorbis works in whole blocks, but the end position in the last page lets the decoder trim
    // the surplus, so the count is exact although the samples are not.
    EXPECT_EQ(r.clip->frameCount(), 22050u);
    double sumSquares = 0;
    int peak = 0;
    for (std::int16_t s : r.clip->samples) {
      sumSquares += double(s) * s;
      peak = std::max(peak, std::abs(int(s)));
    }
    const double rms = std::sqrt(sumSquares / r.clip->samples.size());
    // A sine of amplitude A has an RMS of A / sqrt(2), here 16383.5 / 1.414 = 11585. Five percent,
    // about 579, leaves room for lossy coding.
    EXPECT_NEAR(rms, 0.5 * 32767 / std::sqrt(2.0), 0.05 * 11585) << channels << " channels";
    // The peak rests on a single sample, which coding can shift further than the average, hence
    // the wider margin of ten percent.
    EXPECT_NEAR(peak, 0.5 * 32767, 0.1 * 16384) << channels << " channels";
  }
}

TEST(OggDecode, MalformedInputGivesAnError) {
  const Bytes good = encodeSineOgg(1, 22050, 4000, 0.5f);
  // The first page holds the 30-byte identification packet alone and is 58 bytes long, so 120
  // bytes end inside the page with the comment and codebook headers.
  Bytes headersOnly(good.begin(), good.begin() + 120);
  Bytes notVorbis = {'O', 'g', 'g', 'S'};
  notVorbis.resize(200, 0);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"magic only", {'O', 'g', 'g', 'S'}},
      {"zeros after magic", notVorbis},
      {"cut inside the headers", headersOnly},
      {"three channels", encodeSineOgg(3, 22050, 4000, 0.5f)},
      {"sample rate too low", encodeSineOgg(1, 500, 400, 0.5f)},
  };
  for (const Case& c : cases) {
    auto r = decodeOgg(c.bytes, "bad.ogg");
    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(r.error.rfind("bad.ogg: ", 0), 0u) << c.what << ": " << r.error;
  }
}

// Damaged copies of valid files must decode or fail, never crash (run under ASan).
TEST(AudioDecode, SurvivesDamagedFiles) {
  const Bytes wav = riff({fmt(1, 2, 8000, 16), {"LIST", {1, 2, 3}}, {"data", Bytes(64, 7)}});
  const Bytes ogg = encodeSineOgg(2, 22050, 3000, 0.5f);
  // With a fixed seed the standard generator gives the same numbers on every run, so a failing
  // round can be repeated.
  std::mt19937 rng(1234);
  for (const Bytes* original : {&wav, &ogg}) {
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = *original;
      // One to four bytes are overwritten. A write may hit the same byte twice or put back the old
      // value, so a round can leave the file undamaged.
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < flips; ++i) damaged[rng() % damaged.size()] = rng() & 0xff;
      // Every third round also cuts the file. The new length is at most one less than the old and
      // can be 0.
      if (round % 3 == 0) damaged.resize(rng() % damaged.size());
      auto r = decodeAudio(damaged, "damaged");
      // Either outcome is accepted, but a failure has to say why.
      EXPECT_TRUE(r.ok() || !r.error.empty());
    }
  }
}

// Gives each test its own directory, named after the test, and removes it with everything in it
// afterwards.
class AudioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("curbside_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return dir_ / name;
  }
  std::filesystem::path dir_;
};

TEST_F(AudioFileTest, ChoosesTheDecoderByContentAndNamesTheClipAfterTheFile) {
  // The name is left empty so that "engine" can come only from the file name. The WAV bytes go
  // under an .ogg name to show that the extension does not pick the decoder.
  AudioClip clip{"", 1, 8000, {1, 2, 3}};
  auto wav = loadAudioFile(write("engine.ogg", encodeWav(clip)));
  ASSERT_TRUE(wav) << wav.error;
  EXPECT_EQ(wav.clip->name, "engine");
  EXPECT_EQ(wav.clip->samples, clip.samples);

  auto ogg = loadAudioFile(write("music.dat", encodeSineOgg(1, 22050, 2205, 0.3f)));
  ASSERT_TRUE(ogg) << ogg.error;
  EXPECT_EQ(ogg.clip->name, "music");
  EXPECT_EQ(ogg.clip->frameCount(), 2205u);
}

TEST_F(AudioFileTest, ErrorsNameTheFile) {
  struct Case {
    std::filesystem::path path;
    const char* mentions;
  };
  // The errors come from different stages: the first two before there are bytes to look at,
  // "notes.wav" because its content is no known format, and "cut.wav" from the WAV decoder, which
  // its first four bytes select.
  const std::vector<Case> cases = {
      {dir_ / "missing.wav", "cannot read"},
      {dir_, "directory"},
      {write("notes.wav", {'h', 'e', 'l', 'l', 'o'}), "neither"},
      {write("empty.wav", {}), "empty"},
      {write("cut.wav", {'R', 'I', 'F', 'F', 0}), "too short"},
  };
  for (const Case& c : cases) {
    auto r = loadAudioFile(c.path);
    EXPECT_FALSE(r);
    // Errors carry the full path, unlike the clip's name, which is the file name without directory
    // and extension.
    EXPECT_EQ(r.error.rfind(c.path.string() + ": ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace curbside
