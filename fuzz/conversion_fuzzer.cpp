// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
// The whole conversion of one file named as a picture, with every option on: the date taken, the
// prepare half (EXIF read, turned upright, gamma, reduced to a size of the ladder) and the write
// half (saturation, the encode at its quality with the comment and the kept EXIF, XMP and ICC),
// into a folder of its own. Any result is allowed; a written file must be a whole JPEG file, and
// nothing but it may stay in the folder.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "batch/conversion.h"
#include "batch/source_list.h"
#include "fuzz/fuzz_files.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "platform/user_messages.h"

namespace {

using kob::fuzz::Check;
using kob::fuzz::kCapacity;
using kob::fuzz::SilentMessages;

// A folder of the fuzzer's own, on a memory file system when there is one, removed at its end.
const std::string& Folder() {
  static std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kob-conversion-XXXXXX"
                                                            : "/tmp/kob-conversion-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(folder.data()) == nullptr) abort();
    std::atexit([] {
      unlink((folder + "/picture.jpg").c_str());
      unlink((folder + "/out/converted.jpg").c_str());
      rmdir((folder + "/out").c_str());
      rmdir(folder.c_str());
    });
    return mkdir((folder + "/out").c_str(), 0700) == 0;
  }();
  if (!made) abort();
  return folder;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source = Folder() + "/picture.jpg";
  const std::string output = Folder() + "/out/converted.jpg";
  kob::fuzz::WriteFuzzFile(source, data, size);
  // Taken once, as a run takes them; still reachable at the end, so no leak.
  static kob::WorkBuffers& buffers = *[] {
    auto* made = new kob::WorkBuffers;
    if (!made->Allocate(kCapacity)) abort();
    return made;
  }();
  kob::LinuxFileSystem files;
  SilentMessages messages;
  kob::NoProgress progress;

  const kob::PictureDate date =
      kob::ReadDateTaken(source).value_or(kob::ToPictureDate(870'000'000));
  kob::PrepareOptions prepare;
  prepare.doGamma = true;
  prepare.gammaRed = 1.2;
  prepare.gammaGreen = 0.9;
  prepare.gammaBlue = 1.05;
  prepare.doResize = true;
  prepare.targetWidth = 320;
  prepare.autoRotate = true;
  prepare.keepExif = true;
  const std::optional<kob::PreparedPicture> prepared =
      kob::PreparePicture(source, date, prepare, buffers, messages, progress, {});
  if (prepared) {
    kob::WriteOptions write;
    write.doGamma = true;
    write.doSaido = true;
    write.doQuality = true;
    write.texts = kob::CommentTexts({"1.20", "0.90", "1.05", "1.50", "75"}, true, true, true);
    write.keepExif = true;
    write.keepLocation = true;
    const kob::WriteResult written =
        kob::WritePicture(*prepared, output, write, buffers, files, messages, {});
    if (written == kob::WriteResult::Converted) {
      std::ifstream in(output, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A whole JPEG file: it starts with SOI and ends with EOI.
      Check(bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
            static_cast<unsigned char>(bytes[1]) == 0xD8 &&
            static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
            static_cast<unsigned char>(bytes.back()) == 0xD9);
    }
    Check(written != kob::WriteResult::Copied);  // every option is on: never a byte copy
  }
  const std::vector<std::string> left = NamesIn(Folder() + "/out");
  Check(left.empty() || (left.size() == 1 && left[0] == "converted.jpg"));
  unlink(output.c_str());
  return 0;
}
