// PNG and JPEG header checks, then decoding from memory into RGBA with libpng and libjpeg.
#include "engine/net/image_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace curbside {
namespace {

using Clock = std::chrono::steady_clock;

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

// A file cut short is refused before libpng starts: every chunk must fit, up to and including
// IEND.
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

// Decoder messages can quote the file; keep them printable and short.
std::string printableMessage(const char* what, const char* detail) {
  std::string text = what;
  if (detail && *detail) {
    text += ": ";
    for (const char* c = detail; *c && text.size() < 200; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      text += (byte < 0x20 || byte == 0x7F) ? '?' : *c;
    }
  }
  return text;
}

// libpng's simplified reader keeps its errors and warnings in `message`; nothing reaches stderr.
std::string decodePng(std::span<const std::uint8_t> bytes, DecodedImage& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return printableMessage("image could not be decoded", image.message);
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::string error = printableMessage("image could not be decoded", image.message);
    png_image_free(&image);
    out = {};
    return error;
  }
  return {};
}

// libjpeg reports errors by calling back and never returning; the callbacks jump out to the
// decode below, which then owns the only cleanup. Warnings are never printed.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool endedEarly = false;  // libjpeg pads a file cut short with grey and only warns
};

struct JpegBudget {
  jpeg_progress_mgr manager;
  JpegErrors* errors;
  int maxScans;
  Clock::time_point deadline;
  const std::atomic<bool>* cancel;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void onJpegMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
    reinterpret_cast<JpegErrors*>(info->err)->endedEarly = true;
}

// No object with a destructor may be alive here: the jump skips every frame up to the decode.
[[noreturn]] void stopJpeg(JpegBudget& budget, const char* why) {
  std::snprintf(budget.errors->message, sizeof budget.errors->message, why, budget.maxScans);
  std::longjmp(budget.errors->jump, 1);
}

// Called by libjpeg between pieces of work: per row of blocks while it takes in scans, per call
// while it writes rows.
void onJpegProgress(j_common_ptr info) {
  auto& budget = *reinterpret_cast<JpegBudget*>(info->progress);
  const auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > budget.maxScans) stopJpeg(budget, "it has more than %d scans");
  if (budget.cancel && budget.cancel->load(std::memory_order_relaxed))
    stopJpeg(budget, "decoding was cancelled");
  if (Clock::now() > budget.deadline) stopJpeg(budget, "it takes longer than its time budget");
}

std::string decodeJpeg(std::span<const std::uint8_t> bytes, const ImageDecodeBudget& limits,
                       DecodedImage& out) {
  // Everything the error path reads lives outside the jump's reach, and nothing with a
  // destructor is created between setjmp and the calls that may jump.
  jpeg_decompress_struct info{};
  JpegErrors errors;
  JpegBudget budget{{}, &errors, limits.maxScans, Clock::now() + limits.maxTime, limits.cancel};
  budget.manager.progress_monitor = onJpegProgress;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.emit_message = onJpegMessage;
  std::vector<std::uint8_t> pixels;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return printableMessage("image could not be decoded", errors.message);
  }
  jpeg_create_decompress(&info);
  info.progress = &budget.manager;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const std::size_t rowBytes = static_cast<std::size_t>(info.output_width) * 4;
  pixels.resize(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  if (errors.endedEarly) {
    jpeg_destroy_decompress(&info);
    return "JPEG image is cut short inside its image data";
  }
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  out.rgba = std::move(pixels);
  return {};
}

}  // namespace

ImageDecodeResult decodeImage(std::span<const std::uint8_t> bytes, int maxWidth, int maxHeight,
                              const ImageDecodeBudget& budget) {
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

  DecodedImage image;
  result.error =
      h.format == ImageFormat::png ? decodePng(bytes, image) : decodeJpeg(bytes, budget, image);
  if (!result.error.empty()) return result;
  if (image.width != static_cast<int>(h.width) || image.height != static_cast<int>(h.height)) {
    result.error = "decoded image size does not match its header";
    return result;
  }
  result.image = std::move(image);
  return result;
}

ImageDecodeResult decodeImage(std::string_view bytes, int maxWidth, int maxHeight,
                              const ImageDecodeBudget& budget) {
  return decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     maxWidth, maxHeight, budget);
}

}  // namespace curbside
