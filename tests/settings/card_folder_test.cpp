// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors

#include "settings/card_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

// The real file system, noting every folder listed; any other access than a listing or a
// question about a path fails the test, since the search must read no picture.
class ListingOnlyFileSystem final : public FileSystem {
 public:
  std::vector<FolderEntry> FindFiles(const std::string& folder,
                                     const std::string& pattern) const override {
    listed.push_back(folder);
    return real_.FindFiles(folder, pattern);
  }
  bool Exists(const std::string& path) const override { return real_.Exists(path); }
  bool IsFolder(const std::string& path) const override { return real_.IsFolder(path); }
  bool IsSameFolder(const std::string& a, const std::string& b) const override {
    return real_.IsSameFolder(a, b);
  }
  bool MakeFolder(const std::string& path) override { return Refused(path); }
  std::optional<FileIdentity> IdentifyFile(const std::string& path) const override {
    return real_.IdentifyFile(path);
  }
  DeleteResult DeleteIdentifiedFile(const std::string& path, const FileIdentity&) override {
    Refused(path);
    return DeleteResult::Failed;
  }
  std::optional<FileTimes> GetFileTimes(const std::string& path) const override {
    Refused(path);
    return std::nullopt;
  }
  bool SetFileTimes(const std::string& path, const FileTimes&) override { return Refused(path); }
  std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) const override {
    Refused(path);
    return std::nullopt;
  }
  NewFileResult CopyToNewFile(const std::string& sourcePath, const std::string&) override {
    Refused(sourcePath);
    return NewFileResult::Failed;
  }
  int RemoveUnfinishedFiles(const std::string& folder) override {
    Refused(folder);
    return 0;
  }

  mutable std::vector<std::string> listed;

 private:
  static bool Refused(const std::string& path) {
    ADD_FAILURE() << "the search touched " << path;
    return false;
  }
  LinuxFileSystem real_;
};

// Entries under a folder: a name ending in "/" is a folder, any other a small file (the search
// reads none, so its bytes need not make a picture).
void Place(const std::string& root, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    const std::filesystem::path path = std::filesystem::path(root) / entry;
    if (entry.ends_with('/')) {
      std::filesystem::create_directories(path);
      continue;
    }
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(test::WriteBytes(path.string(), {0xFF, 0xD8, 0xFF, 0xD9})) << entry;
  }
}

// How many folders below root path is ("a/b" is 2).
int DepthBelow(const std::string& root, const std::string& path) {
  const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(root);
  return static_cast<int>(std::distance(relative.begin(), relative.end()));
}

struct FirstFolderCase {
  const char* name;
  std::vector<std::string> entries;      // under <media>
  std::optional<std::string> expected;   // relative to <media>
};

void PrintTo(const FirstFolderCase& c, std::ostream* out) { *out << c.name; }

class FirstCardPictureFolderTest : public ::testing::TestWithParam<FirstFolderCase> {};

TEST_P(FirstCardPictureFolderTest, FindsTheFirstDcimFolderWithPictures) {
  test::TempFolder folder;
  const std::string media = folder / "media/me";
  Place(media, GetParam().entries);
  ListingOnlyFileSystem files;
  const std::optional<std::string> found = FirstCardPictureFolder(media, files);
  if (GetParam().expected) {
    EXPECT_EQ(found, media + "/" + *GetParam().expected);
  } else {
    EXPECT_EQ(found, std::nullopt);
  }
  // <media>/<card>/DCIM/<folder> at the deepest: a card's deeper folders are not its layout.
  for (const std::string& listed : files.listed) EXPECT_LE(DepthBelow(media, listed), 3) << listed;
}

const FirstFolderCase kFirstFolderCases[] = {
    {"OneCard", {"CARD/DCIM/100CANON/IMG_0001.JPG"}, "CARD/DCIM"},
    // An earlier card without DCIM, one with a file named DCIM, and one whose DCIM holds pictures
    // only outside its DCF folders (a hidden one, folders not named as a camera names them,
    // folders without pictures, one holding only a folder named *.jpg) are passed.
    {"FoldersWithoutPicturesArePassed",
     {"A_CARD/MISC/IMG_0001.JPG", "B_CARD/DCIM", "C_CARD/DCIM/.thumbs/IMG_0001.jpg",
      "C_CARD/DCIM/100EMPTY/notes.txt", "C_CARD/DCIM/101FOLDR/X.JPG/", "C_CARD/DCIM/PHOTOS/a.jpg",
      "C_CARD/DCIM/1000CANON/a.jpg", "C_CARD/DCIM/10ACANON/a.jpg", "C_CARD/DCIM/100CAN/a.jpg",
      "C_CARD/DCIM/999EMPTY/", "CARD/DCIM/100EMPTY/", "CARD/DCIM/102CANON/b.jpg", "CARD/MISC/"},
     "CARD/DCIM"},
    // The picture list's order, without regard to case: "card2" comes before "CARD3".
    {"CardsInNameOrderWithoutRegardToCase",
     {"CARD3/DCIM/100CANON/a.jpg", "card2/dcim/100olymp/b.JPG"}, "card2/dcim"},
    // The card's name decides: "CARD" before "CARD-1", though "CARD-1/" sorts before "CARD/" as
    // a whole path.
    {"TheCardDecidesBeforeItsFolder",
     {"CARD-1/DCIM/100CANON/a.jpg", "CARD/DCIM/900CANON/b.jpg"}, "CARD/DCIM"},
    // Two DCIM folders of one card (a copy on a disk that tells case apart): the one with pictures.
    {"TheDcimFolderThatHoldsPictures",
     {"CARD/dcim/100EMPTY/", "CARD/DCIM/100CANON/a.jpg"}, "CARD/DCIM"},
    // Pictures outside <card>/DCIM/<DCF folder> are not the layout's.
    {"PicturesOutsideTheLayoutAreNotFound",
     {"CARD/a.jpg", "CARD/DCIM/b.jpg", "CARD/DCIM/100CANON/SUB/c.jpg", "CARD/PHOTOS/100X/d.jpg"},
     std::nullopt},
    {"NoCard", {}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cards, FirstCardPictureFolderTest, ::testing::ValuesIn(kFirstFolderCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FirstCardPictureFolder, AMissingMediaFolderGivesNone) {
  test::TempFolder folder;
  LinuxFileSystem files;
  EXPECT_EQ(FirstCardPictureFolder(folder / "media/me", files), std::nullopt);
}

// The folders a card's list is made of: those of its DCIM folder named as a camera names them.
TEST(DcfFoldersOf, AreTheCamerasFoldersOfACardsRootOrItsDcimFolder) {
  test::TempFolder folder;
  const std::string card = folder / "CARD";
  Place(card, {"DCIM/101canon/a.jpg", "DCIM/100CANON/", "DCIM/102_PANA/", "DCIM/MISC/",
               "DCIM/1000CANON/", "DCIM/100-CANO/", "DCIM/.100CANO/", "DCIM/103CANON", "MISC/",
               "Other/100CANON/"});
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> cameras = {card + "/DCIM/100CANON", card + "/DCIM/101canon",
                                            card + "/DCIM/102_PANA"};
  const Case cases[] = {
      {"CardRoot", card, cameras},
      {"CardRootTypedWithASlash", card + "/", cameras},
      {"Dcim", card + "/DCIM", cameras},
      {"DcimTypedWithASlash", card + "/DCIM/", cameras},
      // A camera's folder, or one without DCIM, is no card: its list is its own pictures.
      {"CameraFolder", card + "/DCIM/100CANON", {}},
      {"Misc", card + "/MISC", {}},
      {"Other", card + "/Other", {}},
      {"Missing", card + "/missing", {}},
  };
  ListingOnlyFileSystem files;
  for (const Case& c : cases) EXPECT_EQ(DcfFoldersOf(c.folder, files), c.expected) << c.name;
}

struct BelowCase {
  const char* name;
  std::string folder;                  // searched, relative to the card
  std::vector<std::string> expected;
};

// A card's root or its DCIM folder named instead of the folder of the pictures.
TEST(PictureFoldersBelow, NamesTheSubfoldersThatHoldPictures) {
  test::TempFolder folder;
  const std::string card = folder / "CARD";
  Place(card, {"DCIM/101CANON/IMG_0101.JPG", "DCIM/100CANON/IMG_0001.JPG", "DCIM/102EMPTY/",
               "DCIM/103CANON/SUB/IMG_0001.JPG", "DCIM/.thumbs/a.jpg", "MISC/notes.txt",
               "album/a.jpg", "PRIVATE/AVCHD/b.jpg", "Other/DCIM/c.jpg"});
  const BelowCase cases[] = {
      // In name order without regard to case ("album" before "DCIM"); two levels down only
      // through the card's DCIM, not PRIVATE/AVCHD nor Other/DCIM.
      {"CardRoot", "", {"album", "DCIM/100CANON", "DCIM/101CANON"}},
      {"CardRootTypedWithASlash", "/", {"album", "DCIM/100CANON", "DCIM/101CANON"}},
      {"Dcim", "/DCIM", {"100CANON", "101CANON"}},
      // A DCIM folder that holds pictures itself is named as any other.
      {"Other", "/Other", {"DCIM"}},
      {"PictureFolder", "/DCIM/102EMPTY", {}},
  };
  ListingOnlyFileSystem files;
  for (const BelowCase& c : cases) {
    EXPECT_EQ(PictureFoldersBelow(card + c.folder, files), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kob
