// generate_audio: writes the game's clips as 16-bit mono WAV files into a folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tools/audio/game_clips.h"

namespace {

namespace fs = std::filesystem;

// Written beside the target and renamed over it, so a reader never sees half a file.
bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& why) {
  // The suffix goes after the whole name, so menu_music.wav is written as menu_music.wav.partial
  // in the same folder, where a rename needs no copy.
  const fs::path partial = path.string() + ".partial";
  {
    // The enclosing block closes the stream before the rename, which some platforms refuse for an
    // open file.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot open for writing";
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Output is buffered, so a full disk may only show up at the flush.
    if (!out.flush()) {
      why = "write failed";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  if (ec) {
    // Take the message first: the remove below overwrites ec.
    why = ec.message();
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: generate_audio OUTPUT_DIR\n");
    // Asking for help is a success; a wrong argument count exits with 2.
    return argc == 2 ? 0 : 2;
  }
  const fs::path folder = argv[1];
  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "generate_audio: cannot create %s: %s\n", folder.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  for (const curbside::AudioClip& clip : curbside::makeGameClips()) {
    const fs::path file = folder / (clip.name + ".wav");
    std::string why;
    if (!writeFile(file, curbside::encodeWav(clip), why)) {
      std::fprintf(stderr, "generate_audio: cannot write %s: %s\n", file.string().c_str(),
                   why.c_str());
      // Stops at the first failure; clips already written stay in the folder.
      return 1;
    }
  }
  return 0;
}
