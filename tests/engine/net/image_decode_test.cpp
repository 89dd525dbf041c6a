// Image decoding: PNG and JPEG only, and the size refused from the header before any decoding.
#include "engine/net/image_decode.h"

#include <gtest/gtest.h>

#include "tests/engine/net/test_images.h"

namespace curbside {
namespace {

using namespace std::string_literals;

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

std::string bigEndian32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG signature and IHDR claiming the given size, followed by bytes no decoder would accept:
// if the size check let it through, the error would be a decode error instead.
std::string forgedPng(std::uint32_t width, std::uint32_t height) {
  return std::string(kPngSignature, 8) + bigEndian32(13) + "IHDR" + bigEndian32(width) +
         bigEndian32(height) + "\x08\x06\x00\x00\x00"s + std::string(64, '\xAB');
}

// SOI, an APP0 segment, then a baseline frame header of the given size and junk.
std::string forgedJpeg(std::uint16_t width, std::uint16_t height) {
  auto be16 = [](std::uint16_t v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
  return "\xFF\xD8"s + "\xFF\xE0" + be16(16) + "JFIF"s + std::string(1, '\0') +
         std::string(9, '\x01') + "\xFF\xC0" + be16(11) + "\x08" + be16(height) + be16(width) +
         "\x01\x01\x11\x00"s + std::string(64, '\xAB');
}

TEST(DecodeImage, ReadsPngAndJpegIntoRgba) {
  const ImageDecodeResult png = decodeImage(test::makePng(3, 2));
  ASSERT_TRUE(png.ok()) << png.error;
  EXPECT_EQ(png.image.width, 3);
  EXPECT_EQ(png.image.height, 2);
  ASSERT_EQ(png.image.rgba.size(), 3u * 2 * 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = &png.image.rgba[(y * 3 + x) * 4];
      const std::uint32_t got = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                (std::uint32_t{p[2]} << 8) | p[3];
      EXPECT_EQ(got, test::patternPixel(x, y)) << "pixel " << x << ", " << y;
    }
  }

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
    std::string error;
  };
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
       "image could not be decoded"},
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
    EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.name;
    EXPECT_TRUE(r.image.rgba.empty()) << c.name;
  }
}

}  // namespace
}  // namespace curbside
