// Image decoding: PNG and JPEG only, and the size refused from the header before any decoding.
#include "engine/net/image_decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "tests/engine/net/test_images.h"

namespace curbside {
namespace {

using namespace std::string_literals;

// Eight signature bytes plus the terminator, which is why the code below takes exactly 8 of them.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// PNG stores its numbers with the highest byte first: 13 becomes 00 00 00 0D.
std::string bigEndian32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG signature and IHDR claiming the given size, followed by bytes no decoder would accept:
// if the size check let it through, the error would be a decode error instead.
std::string forgedPng(std::uint32_t width, std::uint32_t height) {
  // 13 is the length of the IHDR data: four bytes each for width and height, then five single
  // bytes. The s suffix keeps the zero bytes that a plain literal would lose on being appended.
  return std::string(kPngSignature, 8) + bigEndian32(13) + "IHDR" + bigEndian32(width) +
         bigEndian32(height) + "\x08\x06\x00\x00\x00"s + std::string(64, '\xAB');
}

// SOI, an APP0 segment, then a baseline frame header of the given size and junk.
std::string forgedJpeg(std::uint16_t width, std::uint16_t height) {
  // JPEG sizes and lengths are two bytes, high byte first.
  auto be16 = [](std::uint16_t v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
  // Segment lengths count their own two bytes. For APP0 that is 2 + 5 for "JFIF" and its zero + 9
  // filler = 16. For the frame header it is 2 + 1 + 2 + 2 + 4 = 11. Height comes before width.
  return "\xFF\xD8"s + "\xFF\xE0" + be16(16) + "JFIF"s + std::string(1, '\0') +
         std::string(9, '\x01') + "\xFF\xC0" + be16(11) + "\x08" + be16(height) + be16(width) +
         "\x01\x01\x11\x00"s + std::string(64, '\xAB');
}

// An 8 x 1 PNG whose tRNS chunk claims 17 bytes where 12 remain.
const std::string kSpinningPng = [] {
  const unsigned char bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
                                 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
                                 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0xc6, 0x6b, 0xb0, 0x9f,
                                 0x00, 0x00, 0x00, 0x11, 0x74, 0x52, 0x4e, 0x53, 0x78, 0x9c, 0x63,
                                 0x60, 0xd0, 0x08, 0xa8, 0x58, 0x70, 0xe2, 0x83, 0x04, 0x00, 0x0c,
                                 0x29, 0x03, 0x61, 0x00, 0x0c, 0x95, 0x6c, 0x00, 0x4e, 0x44};
  // The length is passed because the data contains zero bytes, where a C string would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

// A well-formed chunk layout whose compressed pixels are garbage: only the decoder can tell.
std::string corruptedIdat(std::string png) {
  // Expects a PNG that has an IDAT chunk. Adding 4 steps over the type letters, and up to eight
  // data bytes are overwritten in place, so the chunk lengths still add up.
  const std::size_t idat = png.find("IDAT");
  for (std::size_t i = idat + 4; i < idat + 12 && i < png.size(); ++i) png[i] = '\x55';
  return png;
}

TEST(DecodeImage, ReadsPngAndJpegIntoRgba) {
  const ImageDecodeResult png = decodeImage(test::makePng(3, 2));
  ASSERT_TRUE(png.ok()) << png.error;
  EXPECT_EQ(png.image.width, 3);
  EXPECT_EQ(png.image.height, 2);
  // Asserted before the loop, which indexes the buffer directly.
  ASSERT_EQ(png.image.rgba.size(), 3u * 2 * 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Rows are packed with no padding: pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20, the
      // last four of the 24.
      const std::uint8_t* p = &png.image.rgba[(y * 3 + x) * 4];
      // Packs the bytes as 0xRRGGBBAA, the form patternPixel is compared in.
      const std::uint32_t got = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                (std::uint32_t{p[2]} << 8) | p[3];
      EXPECT_EQ(got, test::patternPixel(x, y)) << "pixel " << x << ", " << y;
    }
  }

  // JPEG is lossy, so only the dimensions and the buffer size are compared, not the pixels.
  const ImageDecodeResult jpeg = decodeImage(test::makeJpeg(5, 4));
  ASSERT_TRUE(jpeg.ok()) << jpeg.error;
  EXPECT_EQ(jpeg.image.width, 5);
  EXPECT_EQ(jpeg.image.height, 4);
  EXPECT_EQ(jpeg.image.rgba.size(), 5u * 4 * 4);
}

TEST(DecodeImage, RefusesWhatIsNotASmallPngOrJpeg) {
  const std::string png = test::makePng(3, 2);
  struct Case {
    const char* name;
    std::string bytes;
    int maxWidth, maxHeight;
    // The start of the expected message; the decoder may add detail after it.
    std::string error;
  };
  // The last 12 bytes dropped in the "without IEND" case are that whole chunk: length, type and
  // checksum at 4 bytes each, with no data.
  const Case cases[] = {
      {"huge forged PNG", forgedPng(65535, 65535), 1024, 1024,
       "image is 65535 x 65535, larger than 1024 x 1024"},
      {"PNG one pixel too wide", test::makePng(1025, 1), 1024, 1024,
       "image is 1025 x 1, larger than 1024 x 1024"},
      {"PNG over the caller's limit", png, 2, 2, "image is 3 x 2, larger than 2 x 2"},
      {"PNG width beyond 2^31", forgedPng(0x80000000u, 1), 1024, 1024,
       "image is 2147483648 x 1, larger than 1024 x 1024"},
      {"PNG of zero size", forgedPng(0, 7), 1024, 1024, "image header gives a zero size"},
      {"huge forged JPEG", forgedJpeg(60000, 40000), 1024, 1024,
       "image is 60000 x 40000, larger than 1024 x 1024"},
      {"PNG cut inside its data", png.substr(0, png.size() / 2), 1024, 1024,
       "PNG image is cut short: a chunk runs past the end or IEND is missing"},
      {"PNG without IEND", png.substr(0, png.size() - 12), 1024, 1024,
       "PNG image is cut short: a chunk runs past the end or IEND is missing"},
      // Found by the fuzzer: a tRNS chunk longer than the file kept SDL2_image spinning.
      {"PNG chunk past the end", kSpinningPng, 1024, 1024,
       "PNG image is cut short: a chunk runs past the end or IEND is missing"},
      {"PNG with broken image data", corruptedIdat(png), 1024, 1024, "image could not be decoded"},
      {"PNG cut before IHDR", std::string(kPngSignature, 8) + "\0\0", 1024, 1024,
       "PNG image is cut short before its header"},
      {"PNG without IHDR first",
       std::string(kPngSignature, 8) + bigEndian32(13) + "IDAT" + std::string(20, '\0'), 1024, 1024,
       "PNG image does not start with an IHDR header"},
      {"JPEG without a frame header", "\xFF\xD8\xFF\xE0\x00\x04\x00\x00"s, 1024, 1024,
       "JPEG image is cut short before its frame header"},
      {"JPEG scan before frame header", "\xFF\xD8\xFF\xDA\x00\x04\x00\x00"s, 1024, 1024,
       "JPEG image has no frame header before its image data"},
      {"JPEG segment length below two", "\xFF\xD8\xFF\xE0\x00\x01\x00\x00"s, 1024, 1024,
       "JPEG image has a broken marker segment"},
      {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"s, 1024, 1024, "image is not a PNG or JPEG"},
      {"SVG", "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>", 1024, 1024,
       "image is not a PNG or JPEG"},
      {"empty", "", 1024, 1024, "image is empty"},
  };
  for (const Case& c : cases) {
    const ImageDecodeResult r = decodeImage(c.bytes, c.maxWidth, c.maxHeight);
    // Cuts the real message to the expected length before comparing. An empty expected text would
    // match anything, so every row needs one.
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_TRUE(r.image.rgba.empty()) << c.name;
  }
}

TEST(DecodeImage, AManyScanJpegStopsAtItsBudget) {
  const std::string hostile = test::makeManyScanJpeg(1024, 1024, 38000);
  EXPECT_LT(hostile.size(), 512u * 1024u) << "fits under the download cap";

  // Ten scans stay under the default cap of 100, which shows that having several scans is not in
  // itself a reason to refuse.
  const ImageDecodeResult fine = decodeImage(test::makeManyScanJpeg(64, 64, 10));
  ASSERT_TRUE(fine.ok()) << fine.error;
  EXPECT_EQ(fine.image.width, 64);

  struct Case {
    const char* name;
    ImageDecodeBudget budget;
    std::string error;
  };
  // Already set when decoding starts. The budget holds only a pointer to it, so it has to outlive
  // the decodeImage calls.
  const std::atomic<bool> cancelled{true};
  // Each row lets one limit trip. The default budget stops at its scan cap; the other two allow
  // 1000000 scans, far above the 38000 in the file, so only the 20 ms or the cancel flag can end
  // them.
  const Case cases[] = {
      {"scans", {}, "image could not be decoded: it has more than 100 scans"},
      {"time",
       {1000000, std::chrono::milliseconds(20), nullptr},
       "image could not be decoded: it takes longer than its time budget"},
      {"cancel",
       {1000000, std::chrono::milliseconds(60000), &cancelled},
       "image could not be decoded: decoding was cancelled"},
  };
  for (const Case& c : cases) {
    const ImageDecodeResult r = decodeImage(hostile, 1024, 1024, c.budget);
    // Compared whole, so each row must stop for its own reason and not for another.
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_TRUE(r.image.rgba.empty()) << c.name;
  }
}

// What the decoders have to say goes into the error text; the game's log is the only place a
// message may appear.
TEST(DecodeImage, DamagedImagesWriteNothingToStderr) {
  std::string damagedPng = test::makePng(16, 16);
  // Four type letters and two more bytes lead to the third data byte, just past the two-byte zlib
  // header. XOR with a nonzero value is sure to change it.
  damagedPng[damagedPng.find("IDAT") + 6] ^= 0x5A;  // inflating the pixels fails
  std::string damagedJpeg = test::makeJpeg(16, 16);
  // Cuts off the tail and then adds an end-of-image marker, so the file closes properly but its
  // pixel data runs short.
  damagedJpeg.resize(damagedJpeg.size() - 40);
  damagedJpeg += "\xFF\xD9";

  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  // Flushed before the switch, so text already buffered does not land in the capture and get
  // counted.
  std::fflush(stderr);
  // Descriptor 2 itself is redirected, not just the stream, so that output a library writes
  // straight to it is caught too. The saved copy is needed to restore it.
  const int saved = dup(2);
  dup2(fileno(capture), 2);
  const ImageDecodeResult png = decodeImage(damagedPng);
  const ImageDecodeResult jpeg = decodeImage(damagedJpeg);
  const ImageDecodeResult corrupt = decodeImage(corruptedIdat(test::makePng(16, 16)));
  // Anything still buffered must reach the capture before descriptor 2 is put back. The checks
  // come after that, so their failure messages go to the real stderr.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fseek(capture, 0, SEEK_END);
  // The position at the end of the file is the number of bytes written.
  const long written = std::ftell(capture);
  std::fclose(capture);

  EXPECT_EQ(written, 0) << "bytes on stderr";
  // Searching backwards from position 0 can only match there, so this tests that the message
  // starts with the text.
  EXPECT_EQ(png.error.rfind("image could not be decoded: IDAT: ", 0), 0u) << png.error;
  EXPECT_FALSE(corrupt.ok());
  (void)jpeg;  // a JPEG cut short decodes with grey rows; only its warning matters here
}

}  // namespace
}  // namespace curbside
