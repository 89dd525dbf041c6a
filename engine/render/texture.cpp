// Texture construction and pixel access.
#include "engine/render/texture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace curbside {
namespace {

// NaN becomes 0 first, since clamping need not remove it and lround has no defined result for it.
// Rounds to nearest: 0.5 gives 127.5, stored as 128.
std::uint8_t toByte(float channel) {
  return static_cast<std::uint8_t>(
      std::lround(clamp01(std::isnan(channel) ? 0.0f : channel) * 255.0f));
}

// PNG files are small next to this; anything bigger is not a texture we ship.
constexpr std::uintmax_t kMaxPngBytes = 64u * 1024u * 1024u;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each byte is widened before its shift, so a high top byte cannot overflow a signed int. The
// bytes 00 00 00 0D read as 13.
std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// libpng's own messages stay in `message`; the caller puts them in the error it logs.
std::string pngReason(const png_image& image) {
  // Control characters become question marks and the text stops at 200 characters, so the reason
  // stays on one line of the log.
  std::string text;
  for (const char* c = image.message; *c && text.size() < 200; ++c)
    text += (static_cast<unsigned char>(*c) < 0x20) ? '?' : *c;
  return text.empty() ? "unknown reason" : text;
}

}  // namespace

std::shared_ptr<Texture> Texture::loadPng(const std::filesystem::path& path, std::string& error) {
  const std::string where = path.string() + ": ";
  std::error_code ec;
  // The error_code overload reports a missing file through ec instead of throwing.
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = where + "cannot be read (" + ec.message() + ")";
    return nullptr;
  }
  // Checked before the read, so an oversized file is never pulled into memory.
  if (size > kMaxPngBytes) {
    error = where + "the file is larger than " + std::to_string(kMaxPngBytes) + " bytes";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // A file that failed to open arrives here with the fail bit set and no bytes.
  if (!in.good() && !in.eof()) {
    error = where + "cannot be read";
    return nullptr;
  }
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kPngSignature, 8) != 0 ||
      bigEndian32(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0) {
    error = where + "not a PNG image";
    return nullptr;
  }
  // Width starts at byte 16, after the 8 signature bytes, the 4 length bytes and the 4 type bytes;
  // height follows at 20. That is why at least 24 bytes are required above.
  std::uint32_t w = bigEndian32(&bytes[16]), h = bigEndian32(&bytes[20]);
  // This bounds the decoded buffer: 4096 x 4096 pixels at 4 bytes each come to 64 MiB.
  if (w == 0 || h == 0 || w > kMaxTextureSize || h > kMaxTextureSize) {
    error = where + "the image is " + std::to_string(w) + " x " + std::to_string(h) +
            ", textures are 1 to " + std::to_string(kMaxTextureSize) + " pixels on a side";
    return nullptr;
  }

  png_image image{};
  // libpng checks the version when reading begins, so it has to be set first.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = where + "the PNG image cannot be decoded: " + pngReason(image);
    return nullptr;
  }
  // The format must be chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it.
  // RGBA makes libpng convert grey, palette and RGB images to the 4 bytes per pixel fromPixels
  // expects.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // The size libpng found must match the one checked above. A row stride of 0 means tightly packed
  // rows, top row first.
  if (image.width != w || image.height != h ||
      !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = where + "the PNG image cannot be decoded: " + pngReason(image);
    // A size mismatch skips png_image_finish_read, so the decoder state from the begin call still
    // has to be released here.
    png_image_free(&image);
    return nullptr;
  }
  std::string why;
  auto texture = fromPixels(static_cast<int>(w), static_cast<int>(h), std::move(pixels), why);
  // fromPixels knows nothing of the file, so the path is put in front of its reason here.
  if (!texture) error = where + why;
  return texture;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string& error) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize) {
    error = "texture size " + std::to_string(width) + " x " + std::to_string(height) +
            " is outside 1..." + std::to_string(kMaxTextureSize);
    return nullptr;
  }
  // Widened before multiplying, so the product is worked out in size_t rather than int.
  std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() != expected) {
    error = "texture of " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
            std::to_string(expected) + " bytes, got " + std::to_string(rgba.size());
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->width_ = width;
  texture->height_ = height;
  texture->pixels_ = std::move(rgba);
  return texture;
}

std::shared_ptr<Texture> Texture::solid(Color color, int width, int height) {
  // Sizes are clamped rather than refused, so a width of 0 gives 1 pixel. The buffer below then
  // matches what fromPixels checks, and its error text can be ignored.
  width = std::clamp(width, 1, kMaxTextureSize);
  height = std::clamp(height, 1, kMaxTextureSize);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int i = 0; i < width * height; ++i)
    rgba.insert(rgba.end(), {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)});
  std::string unused;
  return fromPixels(width, height, std::move(rgba), unused);
}

std::shared_ptr<Texture> Texture::checker(int size, int cell, Color first, Color second) {
  auto texture = solid(first, size, size);
  // A cell below 1 would divide by zero in the loop.
  cell = std::max(cell, 1);
  for (int y = 0; y < texture->height_; ++y)
    for (int x = 0; x < texture->width_; ++x)
      if ((x / cell + y / cell) % 2 == 1) texture->setPixel(x, y, second);
  // The setPixel calls above raised the revision; a new texture starts at 0 like those from
  // fromPixels.
  texture->revision_ = 0;
  return texture;
}

Color Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  // Rows are stored top to bottom, so y = 0 is the top row: in a texture 10 wide, pixel (3, 2)
  // starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return Color::fromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::setPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = toByte(color.r);
  p[1] = toByte(color.g);
  p[2] = toByte(color.b);
  p[3] = toByte(color.a);
  // Counts each write inside the texture, even one that stores the same colour.
  ++revision_;
}

}  // namespace curbside
