// PNG and JPEG header checks, then decoding with SDL2_image from memory into RGBA32.
#include "engine/net/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace curbside {
namespace {

enum class ImageFormat { png, jpeg };

struct ImageHeader {
  ImageFormat format;
  std::uint32_t width;
  std::uint32_t height;
};

struct HeaderResult {
  std::optional<ImageHeader> header;
  std::string error;
};

std::uint32_t readBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::uint32_t readBigEndian16(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 8) | std::uint32_t{p[1]};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The first chunk of a PNG must be IHDR: length 13, then width and height.
HeaderResult readPngHeader(std::span<const std::uint8_t> b) {
  if (b.size() < 24) return {std::nullopt, "PNG image is cut short before its header"};
  if (readBigEndian32(&b[8]) != 13 || std::memcmp(&b[12], "IHDR", 4) != 0) {
    return {std::nullopt, "PNG image does not start with an IHDR header"};
  }
  return {ImageHeader{ImageFormat::png, readBigEndian32(&b[16]), readBigEndian32(&b[20])}, {}};
}

// SDL2_image's PNG reader ignores short reads, so a chunk that runs past the end leaves libpng
// reading the same stale bytes forever. Every chunk must fit, up to and including IEND.
std::string checkPngChunks(std::span<const std::uint8_t> b) {
  std::size_t pos = 8;
  while (b.size() - pos >= 12) {
    const std::uint32_t length = readBigEndian32(&b[pos]);
    if (length > 0x7FFFFFFFu || length > b.size() - pos - 12) break;
    if (std::memcmp(&b[pos + 4], "IEND", 4) == 0) return {};
    pos += 12 + static_cast<std::size_t>(length);
  }
  return "PNG image is cut short: a chunk runs past the end or IEND is missing";
}

bool isStartOfFrame(std::uint8_t marker) {
  // C0..CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic tables).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG marker segments up to the first frame header, which holds the size.
HeaderResult readJpegHeader(std::span<const std::uint8_t> b) {
  std::size_t pos = 2;  // after SOI
  while (pos < b.size()) {
    if (b[pos] != 0xFF) return {std::nullopt, "JPEG image has a broken marker segment"};
    while (pos < b.size() && b[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= b.size()) break;
    const std::uint8_t marker = b[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
    if (marker == 0x00) return {std::nullopt, "JPEG image has a broken marker segment"};
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
      return {std::nullopt, "JPEG image has no frame header before its image data"};
    }
    if (pos + 2 > b.size()) break;
    const std::uint32_t length = readBigEndian16(&b[pos]);
    if (length < 2) return {std::nullopt, "JPEG image has a broken marker segment"};
    if (isStartOfFrame(marker)) {
      // length(2) precision(1) height(2) width(2) components(1)
      if (length < 8 || pos + 7 > b.size()) break;
      return {ImageHeader{ImageFormat::jpeg, readBigEndian16(&b[pos + 5]),
                          readBigEndian16(&b[pos + 3])},
              {}};
    }
    pos += length;
  }
  return {std::nullopt, "JPEG image is cut short before its frame header"};
}

HeaderResult readHeader(std::span<const std::uint8_t> b) {
  if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) return readPngHeader(b);
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return readJpegHeader(b);
  return {std::nullopt, "image is not a PNG or JPEG"};
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::string sdlError(const char* what) {
  std::string text = what;
  const char* detail = SDL_GetError();
  if (detail && *detail) {
    text += ": ";
    // Decoder messages can quote the file; keep them printable and short.
    for (const char* c = detail; *c && text.size() < 200; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      text += (byte < 0x20 || byte == 0x7F) ? '?' : *c;
    }
  }
  return text;
}

}  // namespace

ImageDecodeResult decodeImage(std::span<const std::uint8_t> bytes, int maxWidth, int maxHeight) {
  ImageDecodeResult result;
  if (bytes.empty()) {
    result.error = "image is empty";
    return result;
  }
  const HeaderResult header = readHeader(bytes);
  if (!header.header) {
    result.error = header.error;
    return result;
  }
  const ImageHeader& h = *header.header;
  if (h.width == 0 || h.height == 0) {
    result.error = "image header gives a zero size";
    return result;
  }
  maxWidth = std::max(maxWidth, 0);
  maxHeight = std::max(maxHeight, 0);
  if (h.width > static_cast<std::uint32_t>(maxWidth) ||
      h.height > static_cast<std::uint32_t>(maxHeight)) {
    result.error = "image is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                   ", larger than " + std::to_string(maxWidth) + " x " + std::to_string(maxHeight);
    return result;
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    result.error = "image file is too large";
    return result;
  }
  if (h.format == ImageFormat::png) {
    result.error = checkPngChunks(bytes);
    if (!result.error.empty()) return result;
  }

  // The loaders initialise their codec on first use; doing it once up front keeps that off the
  // fetch worker's hot path and out of any race with another thread.
  static std::once_flag initOnce;
  std::call_once(initOnce, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });

  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    result.error = sdlError("image could not be read");
    return result;
  }
  // The format loader is called directly, so no other SDL2_image reader ever sees the bytes.
  SurfacePtr decoded(h.format == ImageFormat::png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
  SDL_RWclose(rw);
  if (!decoded) {
    result.error = sdlError("image could not be decoded");
    return result;
  }
  if (decoded->w != static_cast<int>(h.width) || decoded->h != static_cast<int>(h.height)) {
    result.error = "decoded image size does not match its header";
    return result;
  }
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) {
    result.error = sdlError("image could not be converted to RGBA");
    return result;
  }

  DecodedImage& image = result.image;
  image.width = rgba->w;
  image.height = rgba->h;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  image.rgba.resize(rowBytes * static_cast<std::size_t>(image.height));
  if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(image.rgba.data() + rowBytes * y,
                pixels + static_cast<std::size_t>(rgba->pitch) * y, rowBytes);
  }
  if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
  return result;
}

ImageDecodeResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight) {
  return decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     maxWidth, maxHeight);
}

}  // namespace curbside
