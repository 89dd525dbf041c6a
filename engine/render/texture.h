// Texture: RGBA8 pixels with their sampling flags, from a decoded image or made in code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/scene/asset.h"

namespace curbside {

enum class FilterMode { point, bilinear, trilinear };
enum class TextureWrap { repeat, clamp };

// The largest texture read from content; bigger files are refused before they are decoded.
inline constexpr int kMaxTextureSize = 4096;

class Texture : public Asset {
 public:
  FilterMode filter = FilterMode::bilinear;
  TextureWrap wrap = TextureWrap::repeat;
  bool mipmaps = true;

  // A texture over rgba (width * height * 4 bytes, rows top to bottom); null with the reason in
  // error when the sizes disagree or exceed kMaxTextureSize.
  static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string& error);
  // Reads a PNG file; its size is checked from the header before anything is decoded. Errors
  // start with the path.
  static std::shared_ptr<Texture> loadPng(const std::filesystem::path& path, std::string& error);
  static std::shared_ptr<Texture> solid(Color color, int width = 1, int height = 1);
  // Squares of `cell` pixels alternating between two colours, `first` at the top left.
  static std::shared_ptr<Texture> checker(int size, int cell, Color first, Color second);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // Pixels outside the texture read as clear and are not written.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color color);

  // Bumped on every pixel change, so the renderer knows to upload again.
  std::uint64_t revision() const { return revision_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 0;
};

}  // namespace curbside
