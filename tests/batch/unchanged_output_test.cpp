// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "batch/conversion.h"
#include "picture/resample_kernels.h"
#include "platform/file_system.h"
#include "platform/progress_bar.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/jpeg_segment_fixtures.h"
#include "tests/support/recording_window_system.h"
#include "tests/support/temp_folder.h"

namespace kob {
namespace {

// The files that pictures of the cameras KOB was first made for (at most 1024 wide, no EXIF)
// give for every combination of the corrections, as FNV-1a hashes of their bytes, recorded
// before KOB learnt of EXIF and of large pictures. The options added since (upright turning,
// kept EXIF) must not change one byte of them: these pictures carry nothing for them to act on.
// The portrait picture's reductions were recorded again when a portrait's height came to fit
// the frame's long side (240 x 320 at 320x240, where it was 320 x 426). The 3:2 crop of the
// photograph was recorded then too, with each height rounded once from the picture's (640 x 427 at
// 640x480, where each rung of the ladder once cut a row: 640 x 426).
struct RecordedFile {
  // The name doubles as the key to its folder: OutputOfTheFirstCameras looks at the first five
  // letters, so photo-960x640.jpg is read from photos/ and valid_1x1.jpg from corpus/. A new
  // photograph whose name does not start with "photo" would be looked for in corpus/.
  const char* picture;  // under tests/data: photos/ for the photograph, corpus/ for the rest
  // A flag, 0 or 1, not a strength. One flag sets doGamma in both PrepareOptions and WriteOptions,
  // so the two halves of a conversion agree on whether gamma is on. The three numbers are the red,
  // green and blue values that the test fills in for every row, whether the flag is set or not.
  int gamma;            // 1.20, 1.00, 0.95
  // A flag as well: it sets WriteOptions::doSaido. The number beside it reaches the conversion
  // only as the text "1.50" in ListTexts::saturation; the test sets no numeric strength.
  int saturation;       // 1.50
  // The width asked for, which is not always the width written: a picture that already fits is not
  // enlarged. valid_baseline_420_640x480.jpg has the same hash at 0, 800 and 640
  // (0x4eebd76a88cd6270 with the other corrections off) and a different one at 320.
  int targetWidth;      // 0: no reduction
  // A flag that sets WriteOptions::doQuality; the number is passed as the text "95". It changes
  // the bytes even when nothing else is on: valid_1x1.jpg gives 0xe2a2c8ea7192d3bb without it and
  // 0x6589801a996bf63a with it.
  int quality;          // 95
  // Fnv1a of the whole output file, so headers and comments count as much as picture data. One
  // differing byte anywhere is enough to fail the row, and the hash alone does not tell where the
  // byte is.
  std::uint64_t hash;
};

// Eleven pictures with 40 rows each, 440 in all: gamma off and on, saturation off and on, five
// widths, quality off and on (2 x 2 x 5 x 2). The baseline, progressive and restart-marker files
// share their hashes in every row where a correction, a reduction or the quality is at work,
// because they decode to the same pixels. They differ only where nothing is: 0x4eebd76a88cd6270,
// 0x71ead606a9e3479b and 0x6fc4ed1bff5700a0, so there the result follows the source's own coding.
constexpr RecordedFile kRecorded[] = {
    {"photo-1024x768.jpg", 0, 0, 0, 0, 0x0b539efc4243da4eull},
    {"photo-1024x768.jpg", 0, 0, 0, 1, 0x71342122282face4ull},
    {"photo-1024x768.jpg", 0, 0, 800, 0, 0x7a625ae650ef1a52ull},
    {"photo-1024x768.jpg", 0, 0, 800, 1, 0xf71331736f5b1540ull},
    {"photo-1024x768.jpg", 0, 0, 640, 0, 0x7690eb71ce48cbf0ull},
    {"photo-1024x768.jpg", 0, 0, 640, 1, 0x5cd7bfbed3e214baull},
    {"photo-1024x768.jpg", 0, 0, 320, 0, 0x4cd62733b8f1be38ull},
    {"photo-1024x768.jpg", 0, 0, 320, 1, 0x0893ad4d6a4a5174ull},
    {"photo-1024x768.jpg", 0, 0, 160, 0, 0x43f13b589a8e842bull},
    {"photo-1024x768.jpg", 0, 0, 160, 1, 0xe1f32b76cb9a074dull},
    {"photo-1024x768.jpg", 0, 1, 0, 0, 0xcc43e2e4b6b1076full},
    {"photo-1024x768.jpg", 0, 1, 0, 1, 0x849d1d2969d20f10ull},
    {"photo-1024x768.jpg", 0, 1, 800, 0, 0x6ed17d6ce604e9ecull},
    {"photo-1024x768.jpg", 0, 1, 800, 1, 0x20044e94d63d4f5aull},
    {"photo-1024x768.jpg", 0, 1, 640, 0, 0xe6734e12e185742cull},
    {"photo-1024x768.jpg", 0, 1, 640, 1, 0x268205e51a966784ull},
    {"photo-1024x768.jpg", 0, 1, 320, 0, 0x68ba858bf043e881ull},
    {"photo-1024x768.jpg", 0, 1, 320, 1, 0x2b189b2396760a8eull},
    {"photo-1024x768.jpg", 0, 1, 160, 0, 0x86a0c88209f24d26ull},
    {"photo-1024x768.jpg", 0, 1, 160, 1, 0x845b78ea9f4dcdfeull},
    {"photo-1024x768.jpg", 1, 0, 0, 0, 0x2f639a593efad057ull},
    {"photo-1024x768.jpg", 1, 0, 0, 1, 0xff67b611784af915ull},
    {"photo-1024x768.jpg", 1, 0, 800, 0, 0x1a2f9375ab7de2c4ull},
    {"photo-1024x768.jpg", 1, 0, 800, 1, 0x25da7b9fefde2a5dull},
    {"photo-1024x768.jpg", 1, 0, 640, 0, 0x896fd4bea1a71e71ull},
    {"photo-1024x768.jpg", 1, 0, 640, 1, 0x16f0e90e3c7983a0ull},
    {"photo-1024x768.jpg", 1, 0, 320, 0, 0x9834db307a95ce96ull},
    {"photo-1024x768.jpg", 1, 0, 320, 1, 0x106b53b8ee6f6e81ull},
    {"photo-1024x768.jpg", 1, 0, 160, 0, 0xcaca3fbec8ce8b92ull},
    {"photo-1024x768.jpg", 1, 0, 160, 1, 0x90d3747c5ad87c29ull},
    {"photo-1024x768.jpg", 1, 1, 0, 0, 0x34dbdf6fcf335663ull},
    {"photo-1024x768.jpg", 1, 1, 0, 1, 0x45d252c0dfadeea2ull},
    {"photo-1024x768.jpg", 1, 1, 800, 0, 0xed286a4bb03e376cull},
    {"photo-1024x768.jpg", 1, 1, 800, 1, 0xa857dfc4830b18e4ull},
    {"photo-1024x768.jpg", 1, 1, 640, 0, 0x3c7c3f9b353d665bull},
    {"photo-1024x768.jpg", 1, 1, 640, 1, 0x9b98b21dd9a7ee1full},
    {"photo-1024x768.jpg", 1, 1, 320, 0, 0xffed5f455609a0a5ull},
    {"photo-1024x768.jpg", 1, 1, 320, 1, 0xb032e877cdbe9ab3ull},
    {"photo-1024x768.jpg", 1, 1, 160, 0, 0xba998215d07e1581ull},
    {"photo-1024x768.jpg", 1, 1, 160, 1, 0xe8dcaedce9edec02ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 0, 0, 0x4eebd76a88cd6270ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 0, 1, 0xe31d292b431948e7ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 800, 0, 0x4eebd76a88cd6270ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 800, 1, 0xe31d292b431948e7ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 640, 0, 0x4eebd76a88cd6270ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 640, 1, 0xe31d292b431948e7ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 320, 0, 0xf2b92467af0a12feull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 320, 1, 0x4f815dcb45bbfc6full},
    {"valid_baseline_420_640x480.jpg", 0, 0, 160, 0, 0xc981a39ffaa168a1ull},
    {"valid_baseline_420_640x480.jpg", 0, 0, 160, 1, 0x26e72d722d3535e4ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 0, 0, 0xac24766c45a6ef12ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 0, 1, 0x13cefb83cf2f3441ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 800, 0, 0xac24766c45a6ef12ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 800, 1, 0x13cefb83cf2f3441ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 640, 0, 0xac24766c45a6ef12ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 640, 1, 0x13cefb83cf2f3441ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 320, 0, 0x31a67b993be53c93ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 320, 1, 0x864dc39b0593765full},
    {"valid_baseline_420_640x480.jpg", 0, 1, 160, 0, 0x29b243e6acc2d769ull},
    {"valid_baseline_420_640x480.jpg", 0, 1, 160, 1, 0x27e437d8e2d2c233ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 0, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 0, 1, 0xa811377e765d309bull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 800, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 800, 1, 0xa811377e765d309bull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 640, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 640, 1, 0xa811377e765d309bull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 320, 0, 0x330ba674afa6e768ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 320, 1, 0xe49e1c5e09907ed2ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 160, 0, 0x92d521d51eccfce2ull},
    {"valid_baseline_420_640x480.jpg", 1, 0, 160, 1, 0xaf2f413bcc40dc14ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 0, 0, 0x3b56541ddf412c98ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 0, 1, 0x7121d6959a8aa958ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 800, 0, 0x3b56541ddf412c98ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 800, 1, 0x7121d6959a8aa958ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 640, 0, 0x3b56541ddf412c98ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 640, 1, 0x7121d6959a8aa958ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 320, 0, 0x76861d2b08114d07ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 320, 1, 0xe9e3d0cf28cbeb24ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 160, 0, 0x6c01bf5f03a69752ull},
    {"valid_baseline_420_640x480.jpg", 1, 1, 160, 1, 0xe6002df82d3d4717ull},
    {"valid_portrait_480x640.jpg", 0, 0, 0, 0, 0xb57aefa3b7653048ull},
    {"valid_portrait_480x640.jpg", 0, 0, 0, 1, 0x948c9d4931cf7395ull},
    {"valid_portrait_480x640.jpg", 0, 0, 800, 0, 0xb57aefa3b7653048ull},
    {"valid_portrait_480x640.jpg", 0, 0, 800, 1, 0x948c9d4931cf7395ull},
    {"valid_portrait_480x640.jpg", 0, 0, 640, 0, 0xb57aefa3b7653048ull},
    {"valid_portrait_480x640.jpg", 0, 0, 640, 1, 0x948c9d4931cf7395ull},
    {"valid_portrait_480x640.jpg", 0, 0, 320, 0, 0x428d23fe0af2deceull},
    {"valid_portrait_480x640.jpg", 0, 0, 320, 1, 0xfedf8671cf06ddcbull},
    {"valid_portrait_480x640.jpg", 0, 0, 160, 0, 0xec79bae6350aeeb3ull},
    {"valid_portrait_480x640.jpg", 0, 0, 160, 1, 0xb947488109ba679dull},
    {"valid_portrait_480x640.jpg", 0, 1, 0, 0, 0xb08676ae8615060aull},
    {"valid_portrait_480x640.jpg", 0, 1, 0, 1, 0xbe684aac38ec70bdull},
    {"valid_portrait_480x640.jpg", 0, 1, 800, 0, 0xb08676ae8615060aull},
    {"valid_portrait_480x640.jpg", 0, 1, 800, 1, 0xbe684aac38ec70bdull},
    {"valid_portrait_480x640.jpg", 0, 1, 640, 0, 0xb08676ae8615060aull},
    {"valid_portrait_480x640.jpg", 0, 1, 640, 1, 0xbe684aac38ec70bdull},
    {"valid_portrait_480x640.jpg", 0, 1, 320, 0, 0x7b62d66d5777915dull},
    {"valid_portrait_480x640.jpg", 0, 1, 320, 1, 0x326b698b31290ae5ull},
    {"valid_portrait_480x640.jpg", 0, 1, 160, 0, 0xaa2381a6799cd6f0ull},
    {"valid_portrait_480x640.jpg", 0, 1, 160, 1, 0xc4a9820675680e2full},
    {"valid_portrait_480x640.jpg", 1, 0, 0, 0, 0x11d45940a6b9c402ull},
    {"valid_portrait_480x640.jpg", 1, 0, 0, 1, 0x9ad715d93705d804ull},
    {"valid_portrait_480x640.jpg", 1, 0, 800, 0, 0x11d45940a6b9c402ull},
    {"valid_portrait_480x640.jpg", 1, 0, 800, 1, 0x9ad715d93705d804ull},
    {"valid_portrait_480x640.jpg", 1, 0, 640, 0, 0x11d45940a6b9c402ull},
    {"valid_portrait_480x640.jpg", 1, 0, 640, 1, 0x9ad715d93705d804ull},
    {"valid_portrait_480x640.jpg", 1, 0, 320, 0, 0xad53e8803f527cecull},
    {"valid_portrait_480x640.jpg", 1, 0, 320, 1, 0xf7eebacb8e9c6a1dull},
    {"valid_portrait_480x640.jpg", 1, 0, 160, 0, 0x951c55089f564e07ull},
    {"valid_portrait_480x640.jpg", 1, 0, 160, 1, 0x76c32404c218e139ull},
    {"valid_portrait_480x640.jpg", 1, 1, 0, 0, 0xc8bf6e785988ae11ull},
    {"valid_portrait_480x640.jpg", 1, 1, 0, 1, 0x063e07aa3b68b5bdull},
    {"valid_portrait_480x640.jpg", 1, 1, 800, 0, 0xc8bf6e785988ae11ull},
    {"valid_portrait_480x640.jpg", 1, 1, 800, 1, 0x063e07aa3b68b5bdull},
    {"valid_portrait_480x640.jpg", 1, 1, 640, 0, 0xc8bf6e785988ae11ull},
    {"valid_portrait_480x640.jpg", 1, 1, 640, 1, 0x063e07aa3b68b5bdull},
    {"valid_portrait_480x640.jpg", 1, 1, 320, 0, 0x699df39cc3c11d49ull},
    {"valid_portrait_480x640.jpg", 1, 1, 320, 1, 0x19971fa5de0eb19eull},
    {"valid_portrait_480x640.jpg", 1, 1, 160, 0, 0x9515df0c85bf5c7cull},
    {"valid_portrait_480x640.jpg", 1, 1, 160, 1, 0xb3d917888e0a68b8ull},
    {"valid_greyscale.jpg", 0, 0, 0, 0, 0x0983bfe636bf9faaull},
    {"valid_greyscale.jpg", 0, 0, 0, 1, 0x4d19f09d51670900ull},
    {"valid_greyscale.jpg", 0, 0, 800, 0, 0x0983bfe636bf9faaull},
    {"valid_greyscale.jpg", 0, 0, 800, 1, 0x4d19f09d51670900ull},
    {"valid_greyscale.jpg", 0, 0, 640, 0, 0x0983bfe636bf9faaull},
    {"valid_greyscale.jpg", 0, 0, 640, 1, 0x4d19f09d51670900ull},
    {"valid_greyscale.jpg", 0, 0, 320, 0, 0x566245d1e9584759ull},
    {"valid_greyscale.jpg", 0, 0, 320, 1, 0xc8b9d3eedcd4a94bull},
    {"valid_greyscale.jpg", 0, 0, 160, 0, 0x8e54b260467007ffull},
    {"valid_greyscale.jpg", 0, 0, 160, 1, 0x7e514593a1c4b19dull},
    {"valid_greyscale.jpg", 0, 1, 0, 0, 0x78361747a21e1183ull},
    {"valid_greyscale.jpg", 0, 1, 0, 1, 0x76b33939d41f38e1ull},
    {"valid_greyscale.jpg", 0, 1, 800, 0, 0x78361747a21e1183ull},
    {"valid_greyscale.jpg", 0, 1, 800, 1, 0x76b33939d41f38e1ull},
    {"valid_greyscale.jpg", 0, 1, 640, 0, 0x78361747a21e1183ull},
    {"valid_greyscale.jpg", 0, 1, 640, 1, 0x76b33939d41f38e1ull},
    {"valid_greyscale.jpg", 0, 1, 320, 0, 0x811ab0dab948d149ull},
    {"valid_greyscale.jpg", 0, 1, 320, 1, 0x006ea2c586754381ull},
    {"valid_greyscale.jpg", 0, 1, 160, 0, 0x1b642998a005fa7full},
    {"valid_greyscale.jpg", 0, 1, 160, 1, 0x08147e3d5982aa43ull},
    {"valid_greyscale.jpg", 1, 0, 0, 0, 0x428013a896f9f90full},
    {"valid_greyscale.jpg", 1, 0, 0, 1, 0x36c23a2b49e60b79ull},
    {"valid_greyscale.jpg", 1, 0, 800, 0, 0x428013a896f9f90full},
    {"valid_greyscale.jpg", 1, 0, 800, 1, 0x36c23a2b49e60b79ull},
    {"valid_greyscale.jpg", 1, 0, 640, 0, 0x428013a896f9f90full},
    {"valid_greyscale.jpg", 1, 0, 640, 1, 0x36c23a2b49e60b79ull},
    {"valid_greyscale.jpg", 1, 0, 320, 0, 0x81dd21f57b196e69ull},
    {"valid_greyscale.jpg", 1, 0, 320, 1, 0xb2a6b3ccfb9ed1acull},
    {"valid_greyscale.jpg", 1, 0, 160, 0, 0x66721c584d22b263ull},
    {"valid_greyscale.jpg", 1, 0, 160, 1, 0x9f00ccab75592910ull},
    {"valid_greyscale.jpg", 1, 1, 0, 0, 0xfb3d7524d4c0ca82ull},
    {"valid_greyscale.jpg", 1, 1, 0, 1, 0x98042b0160bcfffaull},
    {"valid_greyscale.jpg", 1, 1, 800, 0, 0xfb3d7524d4c0ca82ull},
    {"valid_greyscale.jpg", 1, 1, 800, 1, 0x98042b0160bcfffaull},
    {"valid_greyscale.jpg", 1, 1, 640, 0, 0xfb3d7524d4c0ca82ull},
    {"valid_greyscale.jpg", 1, 1, 640, 1, 0x98042b0160bcfffaull},
    {"valid_greyscale.jpg", 1, 1, 320, 0, 0x0f86f42eb808bfd3ull},
    {"valid_greyscale.jpg", 1, 1, 320, 1, 0xf4c7863c0edffcdbull},
    {"valid_greyscale.jpg", 1, 1, 160, 0, 0x7126a4d35184492dull},
    {"valid_greyscale.jpg", 1, 1, 160, 1, 0xd013b432d7525b53ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 0, 0, 0x53ed46a260efbeadull},
    {"valid_cmyk_adobe.jpg", 0, 0, 0, 1, 0x3c50d3b55f5e5ca9ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 800, 0, 0x53ed46a260efbeadull},
    {"valid_cmyk_adobe.jpg", 0, 0, 800, 1, 0x3c50d3b55f5e5ca9ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 640, 0, 0x53ed46a260efbeadull},
    {"valid_cmyk_adobe.jpg", 0, 0, 640, 1, 0x3c50d3b55f5e5ca9ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 320, 0, 0xd9b5db03929b09f3ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 320, 1, 0x76d60485f0bc0c25ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 160, 0, 0x718060b135047895ull},
    {"valid_cmyk_adobe.jpg", 0, 0, 160, 1, 0x097e908e61305c68ull},
    {"valid_cmyk_adobe.jpg", 0, 1, 0, 0, 0x978ec3d87f241803ull},
    {"valid_cmyk_adobe.jpg", 0, 1, 0, 1, 0x0f59beeee2d872fbull},
    {"valid_cmyk_adobe.jpg", 0, 1, 800, 0, 0x978ec3d87f241803ull},
    {"valid_cmyk_adobe.jpg", 0, 1, 800, 1, 0x0f59beeee2d872fbull},
    {"valid_cmyk_adobe.jpg", 0, 1, 640, 0, 0x978ec3d87f241803ull},
    {"valid_cmyk_adobe.jpg", 0, 1, 640, 1, 0x0f59beeee2d872fbull},
    {"valid_cmyk_adobe.jpg", 0, 1, 320, 0, 0x18bd8ccad87ffdfeull},
    {"valid_cmyk_adobe.jpg", 0, 1, 320, 1, 0x1b6c12b51483a11bull},
    {"valid_cmyk_adobe.jpg", 0, 1, 160, 0, 0xf0510ab5520cc9e7ull},
    {"valid_cmyk_adobe.jpg", 0, 1, 160, 1, 0x75e1328184f7e6eaull},
    {"valid_cmyk_adobe.jpg", 1, 0, 0, 0, 0xba060729bd1fbba3ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 0, 1, 0x6e8a876aceb8845full},
    {"valid_cmyk_adobe.jpg", 1, 0, 800, 0, 0xba060729bd1fbba3ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 800, 1, 0x6e8a876aceb8845full},
    {"valid_cmyk_adobe.jpg", 1, 0, 640, 0, 0xba060729bd1fbba3ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 640, 1, 0x6e8a876aceb8845full},
    {"valid_cmyk_adobe.jpg", 1, 0, 320, 0, 0xba801a3ac9b7a6f5ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 320, 1, 0xe88833ba175ca5e7ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 160, 0, 0xb13fae166e046039ull},
    {"valid_cmyk_adobe.jpg", 1, 0, 160, 1, 0x51ecc1b9b04eccb3ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 0, 0, 0xba41460b0f50b691ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 0, 1, 0x5af2bde7dd8b3783ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 800, 0, 0xba41460b0f50b691ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 800, 1, 0x5af2bde7dd8b3783ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 640, 0, 0xba41460b0f50b691ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 640, 1, 0x5af2bde7dd8b3783ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 320, 0, 0x7e20041426e88af0ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 320, 1, 0x69dfff83e4a35a01ull},
    {"valid_cmyk_adobe.jpg", 1, 1, 160, 0, 0x13d997a34c881fbaull},
    {"valid_cmyk_adobe.jpg", 1, 1, 160, 1, 0xf0a33a52301e12d0ull},
    {"valid_progressive.jpg", 0, 0, 0, 0, 0x71ead606a9e3479bull},
    {"valid_progressive.jpg", 0, 0, 0, 1, 0xe31d292b431948e7ull},
    {"valid_progressive.jpg", 0, 0, 800, 0, 0x71ead606a9e3479bull},
    {"valid_progressive.jpg", 0, 0, 800, 1, 0xe31d292b431948e7ull},
    {"valid_progressive.jpg", 0, 0, 640, 0, 0x71ead606a9e3479bull},
    {"valid_progressive.jpg", 0, 0, 640, 1, 0xe31d292b431948e7ull},
    {"valid_progressive.jpg", 0, 0, 320, 0, 0xf2b92467af0a12feull},
    {"valid_progressive.jpg", 0, 0, 320, 1, 0x4f815dcb45bbfc6full},
    {"valid_progressive.jpg", 0, 0, 160, 0, 0xc981a39ffaa168a1ull},
    {"valid_progressive.jpg", 0, 0, 160, 1, 0x26e72d722d3535e4ull},
    {"valid_progressive.jpg", 0, 1, 0, 0, 0xac24766c45a6ef12ull},
    {"valid_progressive.jpg", 0, 1, 0, 1, 0x13cefb83cf2f3441ull},
    {"valid_progressive.jpg", 0, 1, 800, 0, 0xac24766c45a6ef12ull},
    {"valid_progressive.jpg", 0, 1, 800, 1, 0x13cefb83cf2f3441ull},
    {"valid_progressive.jpg", 0, 1, 640, 0, 0xac24766c45a6ef12ull},
    {"valid_progressive.jpg", 0, 1, 640, 1, 0x13cefb83cf2f3441ull},
    {"valid_progressive.jpg", 0, 1, 320, 0, 0x31a67b993be53c93ull},
    {"valid_progressive.jpg", 0, 1, 320, 1, 0x864dc39b0593765full},
    {"valid_progressive.jpg", 0, 1, 160, 0, 0x29b243e6acc2d769ull},
    {"valid_progressive.jpg", 0, 1, 160, 1, 0x27e437d8e2d2c233ull},
    {"valid_progressive.jpg", 1, 0, 0, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_progressive.jpg", 1, 0, 0, 1, 0xa811377e765d309bull},
    {"valid_progressive.jpg", 1, 0, 800, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_progressive.jpg", 1, 0, 800, 1, 0xa811377e765d309bull},
    {"valid_progressive.jpg", 1, 0, 640, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_progressive.jpg", 1, 0, 640, 1, 0xa811377e765d309bull},
    {"valid_progressive.jpg", 1, 0, 320, 0, 0x330ba674afa6e768ull},
    {"valid_progressive.jpg", 1, 0, 320, 1, 0xe49e1c5e09907ed2ull},
    {"valid_progressive.jpg", 1, 0, 160, 0, 0x92d521d51eccfce2ull},
    {"valid_progressive.jpg", 1, 0, 160, 1, 0xaf2f413bcc40dc14ull},
    {"valid_progressive.jpg", 1, 1, 0, 0, 0x3b56541ddf412c98ull},
    {"valid_progressive.jpg", 1, 1, 0, 1, 0x7121d6959a8aa958ull},
    {"valid_progressive.jpg", 1, 1, 800, 0, 0x3b56541ddf412c98ull},
    {"valid_progressive.jpg", 1, 1, 800, 1, 0x7121d6959a8aa958ull},
    {"valid_progressive.jpg", 1, 1, 640, 0, 0x3b56541ddf412c98ull},
    {"valid_progressive.jpg", 1, 1, 640, 1, 0x7121d6959a8aa958ull},
    {"valid_progressive.jpg", 1, 1, 320, 0, 0x76861d2b08114d07ull},
    {"valid_progressive.jpg", 1, 1, 320, 1, 0xe9e3d0cf28cbeb24ull},
    {"valid_progressive.jpg", 1, 1, 160, 0, 0x6c01bf5f03a69752ull},
    {"valid_progressive.jpg", 1, 1, 160, 1, 0xe6002df82d3d4717ull},
    {"valid_1024x768.jpg", 0, 0, 0, 0, 0xd9a6f16788d96469ull},
    {"valid_1024x768.jpg", 0, 0, 0, 1, 0xb48380bd708cfc55ull},
    {"valid_1024x768.jpg", 0, 0, 800, 0, 0xb09948d420b819e9ull},
    {"valid_1024x768.jpg", 0, 0, 800, 1, 0x0eb905d1e2e8989aull},
    {"valid_1024x768.jpg", 0, 0, 640, 0, 0x8ba70206b33ea1b0ull},
    {"valid_1024x768.jpg", 0, 0, 640, 1, 0x6da233365517a864ull},
    {"valid_1024x768.jpg", 0, 0, 320, 0, 0x562e76c5af324719ull},
    {"valid_1024x768.jpg", 0, 0, 320, 1, 0xd76f8b2b17b9d7adull},
    {"valid_1024x768.jpg", 0, 0, 160, 0, 0x74afd8dcc2a387fcull},
    {"valid_1024x768.jpg", 0, 0, 160, 1, 0x0684987ebc71ab0bull},
    {"valid_1024x768.jpg", 0, 1, 0, 0, 0x49d5c0a915e51f49ull},
    {"valid_1024x768.jpg", 0, 1, 0, 1, 0x241a628f534f10beull},
    {"valid_1024x768.jpg", 0, 1, 800, 0, 0xd25beee20eed4b39ull},
    {"valid_1024x768.jpg", 0, 1, 800, 1, 0xdce93a92ca868dd6ull},
    {"valid_1024x768.jpg", 0, 1, 640, 0, 0x3c7917fe7a5f7ba2ull},
    {"valid_1024x768.jpg", 0, 1, 640, 1, 0x55fe8d563b02ac42ull},
    {"valid_1024x768.jpg", 0, 1, 320, 0, 0xb4cd996d5033b4a3ull},
    {"valid_1024x768.jpg", 0, 1, 320, 1, 0xaea2b76b80510bd1ull},
    {"valid_1024x768.jpg", 0, 1, 160, 0, 0x2ecb2868b33ce7bcull},
    {"valid_1024x768.jpg", 0, 1, 160, 1, 0xb9405697b8c7b8a4ull},
    {"valid_1024x768.jpg", 1, 0, 0, 0, 0xc2df700786f5000bull},
    {"valid_1024x768.jpg", 1, 0, 0, 1, 0xd68cf8a40c270bb0ull},
    {"valid_1024x768.jpg", 1, 0, 800, 0, 0x0cc6de8c61695de1ull},
    {"valid_1024x768.jpg", 1, 0, 800, 1, 0x5eedf5a68fe8e269ull},
    {"valid_1024x768.jpg", 1, 0, 640, 0, 0x71e7e9ee13756bd1ull},
    {"valid_1024x768.jpg", 1, 0, 640, 1, 0x3103f999c9e63694ull},
    {"valid_1024x768.jpg", 1, 0, 320, 0, 0x25bcf54572d49c9cull},
    {"valid_1024x768.jpg", 1, 0, 320, 1, 0x0f9ecb1184827dfbull},
    {"valid_1024x768.jpg", 1, 0, 160, 0, 0x44debfe3d5651a44ull},
    {"valid_1024x768.jpg", 1, 0, 160, 1, 0x7e07873e05bd3cceull},
    {"valid_1024x768.jpg", 1, 1, 0, 0, 0x7182682a5ab27e89ull},
    {"valid_1024x768.jpg", 1, 1, 0, 1, 0xa69b80d4b75919a6ull},
    {"valid_1024x768.jpg", 1, 1, 800, 0, 0xffe0ef6e2e721592ull},
    {"valid_1024x768.jpg", 1, 1, 800, 1, 0xf59c093f7017fcfbull},
    {"valid_1024x768.jpg", 1, 1, 640, 0, 0x6ad918d561d8571bull},
    {"valid_1024x768.jpg", 1, 1, 640, 1, 0xeb416b27668c6474ull},
    {"valid_1024x768.jpg", 1, 1, 320, 0, 0xa8848c55498a6121ull},
    {"valid_1024x768.jpg", 1, 1, 320, 1, 0x3c4a9de23b77a6bcull},
    {"valid_1024x768.jpg", 1, 1, 160, 0, 0xb43eb04ad4bef480ull},
    {"valid_1024x768.jpg", 1, 1, 160, 1, 0x42cc7aab92e545b2ull},
    {"valid_baseline_444.jpg", 0, 0, 0, 0, 0xf901e681a4a399abull},
    {"valid_baseline_444.jpg", 0, 0, 0, 1, 0x5ef0eceabfcfda70ull},
    {"valid_baseline_444.jpg", 0, 0, 800, 0, 0xf901e681a4a399abull},
    {"valid_baseline_444.jpg", 0, 0, 800, 1, 0x5ef0eceabfcfda70ull},
    {"valid_baseline_444.jpg", 0, 0, 640, 0, 0xf901e681a4a399abull},
    {"valid_baseline_444.jpg", 0, 0, 640, 1, 0x5ef0eceabfcfda70ull},
    {"valid_baseline_444.jpg", 0, 0, 320, 0, 0x9e0b63471738e11eull},
    {"valid_baseline_444.jpg", 0, 0, 320, 1, 0x8406407d403b0751ull},
    {"valid_baseline_444.jpg", 0, 0, 160, 0, 0x8a515eeec6177e64ull},
    {"valid_baseline_444.jpg", 0, 0, 160, 1, 0x054c1e65fce1e079ull},
    {"valid_baseline_444.jpg", 0, 1, 0, 0, 0xc1dd1b12cd6139edull},
    {"valid_baseline_444.jpg", 0, 1, 0, 1, 0x474ed153d9e312c8ull},
    {"valid_baseline_444.jpg", 0, 1, 800, 0, 0xc1dd1b12cd6139edull},
    {"valid_baseline_444.jpg", 0, 1, 800, 1, 0x474ed153d9e312c8ull},
    {"valid_baseline_444.jpg", 0, 1, 640, 0, 0xc1dd1b12cd6139edull},
    {"valid_baseline_444.jpg", 0, 1, 640, 1, 0x474ed153d9e312c8ull},
    {"valid_baseline_444.jpg", 0, 1, 320, 0, 0x494d3f577f33302full},
    {"valid_baseline_444.jpg", 0, 1, 320, 1, 0x7f9670dc61f1e519ull},
    {"valid_baseline_444.jpg", 0, 1, 160, 0, 0x85c1398deb57b56eull},
    {"valid_baseline_444.jpg", 0, 1, 160, 1, 0x36f657b6de03aa6aull},
    {"valid_baseline_444.jpg", 1, 0, 0, 0, 0x0f9523b22eddb3caull},
    {"valid_baseline_444.jpg", 1, 0, 0, 1, 0xdce4405af3e6afdaull},
    {"valid_baseline_444.jpg", 1, 0, 800, 0, 0x0f9523b22eddb3caull},
    {"valid_baseline_444.jpg", 1, 0, 800, 1, 0xdce4405af3e6afdaull},
    {"valid_baseline_444.jpg", 1, 0, 640, 0, 0x0f9523b22eddb3caull},
    {"valid_baseline_444.jpg", 1, 0, 640, 1, 0xdce4405af3e6afdaull},
    {"valid_baseline_444.jpg", 1, 0, 320, 0, 0x6941ee9e24de7a8bull},
    {"valid_baseline_444.jpg", 1, 0, 320, 1, 0xf3ede9c4d6c29a46ull},
    {"valid_baseline_444.jpg", 1, 0, 160, 0, 0x66727ac55f8dc191ull},
    {"valid_baseline_444.jpg", 1, 0, 160, 1, 0xae298c6a98c24f7eull},
    {"valid_baseline_444.jpg", 1, 1, 0, 0, 0x279f785de2d3e8a7ull},
    {"valid_baseline_444.jpg", 1, 1, 0, 1, 0x636562f5c06fabd2ull},
    {"valid_baseline_444.jpg", 1, 1, 800, 0, 0x279f785de2d3e8a7ull},
    {"valid_baseline_444.jpg", 1, 1, 800, 1, 0x636562f5c06fabd2ull},
    {"valid_baseline_444.jpg", 1, 1, 640, 0, 0x279f785de2d3e8a7ull},
    {"valid_baseline_444.jpg", 1, 1, 640, 1, 0x636562f5c06fabd2ull},
    {"valid_baseline_444.jpg", 1, 1, 320, 0, 0xc1289838c80021feull},
    {"valid_baseline_444.jpg", 1, 1, 320, 1, 0xb79cd2f9e430162cull},
    {"valid_baseline_444.jpg", 1, 1, 160, 0, 0xddae477758ac3f40ull},
    {"valid_baseline_444.jpg", 1, 1, 160, 1, 0x3b1442e5abd7a806ull},
    {"valid_restart_markers.jpg", 0, 0, 0, 0, 0x6fc4ed1bff5700a0ull},
    {"valid_restart_markers.jpg", 0, 0, 0, 1, 0xe31d292b431948e7ull},
    {"valid_restart_markers.jpg", 0, 0, 800, 0, 0x6fc4ed1bff5700a0ull},
    {"valid_restart_markers.jpg", 0, 0, 800, 1, 0xe31d292b431948e7ull},
    {"valid_restart_markers.jpg", 0, 0, 640, 0, 0x6fc4ed1bff5700a0ull},
    {"valid_restart_markers.jpg", 0, 0, 640, 1, 0xe31d292b431948e7ull},
    {"valid_restart_markers.jpg", 0, 0, 320, 0, 0xf2b92467af0a12feull},
    {"valid_restart_markers.jpg", 0, 0, 320, 1, 0x4f815dcb45bbfc6full},
    {"valid_restart_markers.jpg", 0, 0, 160, 0, 0xc981a39ffaa168a1ull},
    {"valid_restart_markers.jpg", 0, 0, 160, 1, 0x26e72d722d3535e4ull},
    {"valid_restart_markers.jpg", 0, 1, 0, 0, 0xac24766c45a6ef12ull},
    {"valid_restart_markers.jpg", 0, 1, 0, 1, 0x13cefb83cf2f3441ull},
    {"valid_restart_markers.jpg", 0, 1, 800, 0, 0xac24766c45a6ef12ull},
    {"valid_restart_markers.jpg", 0, 1, 800, 1, 0x13cefb83cf2f3441ull},
    {"valid_restart_markers.jpg", 0, 1, 640, 0, 0xac24766c45a6ef12ull},
    {"valid_restart_markers.jpg", 0, 1, 640, 1, 0x13cefb83cf2f3441ull},
    {"valid_restart_markers.jpg", 0, 1, 320, 0, 0x31a67b993be53c93ull},
    {"valid_restart_markers.jpg", 0, 1, 320, 1, 0x864dc39b0593765full},
    {"valid_restart_markers.jpg", 0, 1, 160, 0, 0x29b243e6acc2d769ull},
    {"valid_restart_markers.jpg", 0, 1, 160, 1, 0x27e437d8e2d2c233ull},
    {"valid_restart_markers.jpg", 1, 0, 0, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_restart_markers.jpg", 1, 0, 0, 1, 0xa811377e765d309bull},
    {"valid_restart_markers.jpg", 1, 0, 800, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_restart_markers.jpg", 1, 0, 800, 1, 0xa811377e765d309bull},
    {"valid_restart_markers.jpg", 1, 0, 640, 0, 0xb393cf89bfd9a9c4ull},
    {"valid_restart_markers.jpg", 1, 0, 640, 1, 0xa811377e765d309bull},
    {"valid_restart_markers.jpg", 1, 0, 320, 0, 0x330ba674afa6e768ull},
    {"valid_restart_markers.jpg", 1, 0, 320, 1, 0xe49e1c5e09907ed2ull},
    {"valid_restart_markers.jpg", 1, 0, 160, 0, 0x92d521d51eccfce2ull},
    {"valid_restart_markers.jpg", 1, 0, 160, 1, 0xaf2f413bcc40dc14ull},
    {"valid_restart_markers.jpg", 1, 1, 0, 0, 0x3b56541ddf412c98ull},
    {"valid_restart_markers.jpg", 1, 1, 0, 1, 0x7121d6959a8aa958ull},
    {"valid_restart_markers.jpg", 1, 1, 800, 0, 0x3b56541ddf412c98ull},
    {"valid_restart_markers.jpg", 1, 1, 800, 1, 0x7121d6959a8aa958ull},
    {"valid_restart_markers.jpg", 1, 1, 640, 0, 0x3b56541ddf412c98ull},
    {"valid_restart_markers.jpg", 1, 1, 640, 1, 0x7121d6959a8aa958ull},
    {"valid_restart_markers.jpg", 1, 1, 320, 0, 0x76861d2b08114d07ull},
    {"valid_restart_markers.jpg", 1, 1, 320, 1, 0xe9e3d0cf28cbeb24ull},
    {"valid_restart_markers.jpg", 1, 1, 160, 0, 0x6c01bf5f03a69752ull},
    {"valid_restart_markers.jpg", 1, 1, 160, 1, 0xe6002df82d3d4717ull},
    {"valid_1x1.jpg", 0, 0, 0, 0, 0xe2a2c8ea7192d3bbull},
    {"valid_1x1.jpg", 0, 0, 0, 1, 0x6589801a996bf63aull},
    {"valid_1x1.jpg", 0, 0, 800, 0, 0xe2a2c8ea7192d3bbull},
    {"valid_1x1.jpg", 0, 0, 800, 1, 0x6589801a996bf63aull},
    {"valid_1x1.jpg", 0, 0, 640, 0, 0xe2a2c8ea7192d3bbull},
    {"valid_1x1.jpg", 0, 0, 640, 1, 0x6589801a996bf63aull},
    {"valid_1x1.jpg", 0, 0, 320, 0, 0xe2a2c8ea7192d3bbull},
    {"valid_1x1.jpg", 0, 0, 320, 1, 0x6589801a996bf63aull},
    {"valid_1x1.jpg", 0, 0, 160, 0, 0xe2a2c8ea7192d3bbull},
    {"valid_1x1.jpg", 0, 0, 160, 1, 0x6589801a996bf63aull},
    {"valid_1x1.jpg", 0, 1, 0, 0, 0x88c376726ba082e0ull},
    {"valid_1x1.jpg", 0, 1, 0, 1, 0x52289575226ef54full},
    {"valid_1x1.jpg", 0, 1, 800, 0, 0x88c376726ba082e0ull},
    {"valid_1x1.jpg", 0, 1, 800, 1, 0x52289575226ef54full},
    {"valid_1x1.jpg", 0, 1, 640, 0, 0x88c376726ba082e0ull},
    {"valid_1x1.jpg", 0, 1, 640, 1, 0x52289575226ef54full},
    {"valid_1x1.jpg", 0, 1, 320, 0, 0x88c376726ba082e0ull},
    {"valid_1x1.jpg", 0, 1, 320, 1, 0x52289575226ef54full},
    {"valid_1x1.jpg", 0, 1, 160, 0, 0x88c376726ba082e0ull},
    {"valid_1x1.jpg", 0, 1, 160, 1, 0x52289575226ef54full},
    {"valid_1x1.jpg", 1, 0, 0, 0, 0xd424ee07f9e81c72ull},
    {"valid_1x1.jpg", 1, 0, 0, 1, 0x0e845adb7909e41full},
    {"valid_1x1.jpg", 1, 0, 800, 0, 0xd424ee07f9e81c72ull},
    {"valid_1x1.jpg", 1, 0, 800, 1, 0x0e845adb7909e41full},
    {"valid_1x1.jpg", 1, 0, 640, 0, 0xd424ee07f9e81c72ull},
    {"valid_1x1.jpg", 1, 0, 640, 1, 0x0e845adb7909e41full},
    {"valid_1x1.jpg", 1, 0, 320, 0, 0xd424ee07f9e81c72ull},
    {"valid_1x1.jpg", 1, 0, 320, 1, 0x0e845adb7909e41full},
    {"valid_1x1.jpg", 1, 0, 160, 0, 0xd424ee07f9e81c72ull},
    {"valid_1x1.jpg", 1, 0, 160, 1, 0x0e845adb7909e41full},
    {"valid_1x1.jpg", 1, 1, 0, 0, 0x319a6dc82857ff43ull},
    {"valid_1x1.jpg", 1, 1, 0, 1, 0xa1fb7797034fed60ull},
    {"valid_1x1.jpg", 1, 1, 800, 0, 0x319a6dc82857ff43ull},
    {"valid_1x1.jpg", 1, 1, 800, 1, 0xa1fb7797034fed60ull},
    {"valid_1x1.jpg", 1, 1, 640, 0, 0x319a6dc82857ff43ull},
    {"valid_1x1.jpg", 1, 1, 640, 1, 0xa1fb7797034fed60ull},
    {"valid_1x1.jpg", 1, 1, 320, 0, 0x319a6dc82857ff43ull},
    {"valid_1x1.jpg", 1, 1, 320, 1, 0xa1fb7797034fed60ull},
    {"valid_1x1.jpg", 1, 1, 160, 0, 0x319a6dc82857ff43ull},
    {"valid_1x1.jpg", 1, 1, 160, 1, 0xa1fb7797034fed60ull},
    {"photo-960x640.jpg", 0, 0, 0, 0, 0x05487a9e2643f808ull},
    {"photo-960x640.jpg", 0, 0, 0, 1, 0x6586d271a2050b6dull},
    {"photo-960x640.jpg", 0, 0, 800, 0, 0x09344ddd53a69b6eull},
    {"photo-960x640.jpg", 0, 0, 800, 1, 0xead252d2d8bd75d6ull},
    {"photo-960x640.jpg", 0, 0, 640, 0, 0xaa6d434fc8e8578eull},
    {"photo-960x640.jpg", 0, 0, 640, 1, 0x308bf42129dcb89aull},
    {"photo-960x640.jpg", 0, 0, 320, 0, 0xfbefc904326f1609ull},
    {"photo-960x640.jpg", 0, 0, 320, 1, 0x311db06a37d1d948ull},
    {"photo-960x640.jpg", 0, 0, 160, 0, 0xe3ae5748f009542eull},
    {"photo-960x640.jpg", 0, 0, 160, 1, 0xb8a9af80d81f345dull},
    {"photo-960x640.jpg", 0, 1, 0, 0, 0xd065a708a5b8e9fcull},
    {"photo-960x640.jpg", 0, 1, 0, 1, 0xfd75ee47b8a5bffbull},
    {"photo-960x640.jpg", 0, 1, 800, 0, 0xdbdba3b0da85e3ceull},
    {"photo-960x640.jpg", 0, 1, 800, 1, 0xf9b8aecf82a37b03ull},
    {"photo-960x640.jpg", 0, 1, 640, 0, 0xea4e401fbe686e21ull},
    {"photo-960x640.jpg", 0, 1, 640, 1, 0x795e4acae07d4e17ull},
    {"photo-960x640.jpg", 0, 1, 320, 0, 0x7f8f475299ec3499ull},
    {"photo-960x640.jpg", 0, 1, 320, 1, 0x3e3502090c216cdbull},
    {"photo-960x640.jpg", 0, 1, 160, 0, 0xbcf4e715b30bd057ull},
    {"photo-960x640.jpg", 0, 1, 160, 1, 0x61f2e39e035c9b4bull},
    {"photo-960x640.jpg", 1, 0, 0, 0, 0xa200519f08fba821ull},
    {"photo-960x640.jpg", 1, 0, 0, 1, 0xe038e45a71e6a6c7ull},
    {"photo-960x640.jpg", 1, 0, 800, 0, 0x92490e4a509247e1ull},
    {"photo-960x640.jpg", 1, 0, 800, 1, 0xde471112474ba804ull},
    {"photo-960x640.jpg", 1, 0, 640, 0, 0x2f2a20782c8b6c86ull},
    {"photo-960x640.jpg", 1, 0, 640, 1, 0x70f3c6b66e75c3c4ull},
    {"photo-960x640.jpg", 1, 0, 320, 0, 0x92500651c50af5bfull},
    {"photo-960x640.jpg", 1, 0, 320, 1, 0x796bf2807b07361full},
    {"photo-960x640.jpg", 1, 0, 160, 0, 0xe7d5461336e29c74ull},
    {"photo-960x640.jpg", 1, 0, 160, 1, 0x97701a6f184d552eull},
    {"photo-960x640.jpg", 1, 1, 0, 0, 0xcf0104db9f7f7326ull},
    {"photo-960x640.jpg", 1, 1, 0, 1, 0xd4c763b8fd3c83c7ull},
    {"photo-960x640.jpg", 1, 1, 800, 0, 0x5200de9d05e773a8ull},
    {"photo-960x640.jpg", 1, 1, 800, 1, 0x86f26a49abe213b9ull},
    {"photo-960x640.jpg", 1, 1, 640, 0, 0x6cbe74c5b03c863cull},
    {"photo-960x640.jpg", 1, 1, 640, 1, 0x7933a91fcfaa3ce4ull},
    {"photo-960x640.jpg", 1, 1, 320, 0, 0xf19091ecf7da26c6ull},
    {"photo-960x640.jpg", 1, 1, 320, 1, 0x3938cd320d136216ull},
    {"photo-960x640.jpg", 1, 1, 160, 0, 0x33627ecd4efd5de2ull},
    {"photo-960x640.jpg", 1, 1, 160, 1, 0x05e9463c8487995dull},
};

// Folds the bytes, in order, into one 64-bit number. Both tables were recorded as results of this
// arithmetic, so a change to the start value, the multiplier or the order of the two steps makes
// every row fail though no output has changed. Empty input skips the loop and returns the start
// value, which no row of either table holds, so an empty output file cannot pass as a match.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint8_t byte : bytes) {
    // The byte is mixed in before the multiplication, as FNV-1a asks; FNV-1 does it the other way
    // round and gives other hashes. The byte is widened to 64 bits without a sign, so only the low
    // eight bits of the hash change here.
    hash ^= byte;
    // The multiplication carries the low bits upwards and wraps modulo 2^64, which is defined for
    // unsigned types. It runs for a zero byte too, where the step before changes nothing, so extra
    // zeros at the end of a file still alter the hash.
    hash *= 1099511628211ull;
  }
  return hash;
}

// What KOB writes for a large picture stored turned, reduced with gamma, saturation and
// quality on: recorded when such a picture came to be reduced on its stored axes and turned once
// small (before, it was turned whole and then reduced). The same bytes with every kernel set of
// the ladder: the antialiasing step is exact in integers and every set gives the plain formula.
struct RecordedTurnedFile {
  // The value of the EXIF orientation tag written into the source. 3 is a half turn and keeps the
  // axes; 5, 6 and 8 swap them, so a picture stored 2049 wide and 1537 high stands 1537 wide and
  // 2049 high once upright. 5 also mirrors the picture, while 6 and 8 are plain quarter turns in
  // opposite directions.
  int orientation;
  // 2049 x 4/8 is 1024.5 and 1537 x 4/8 is 768.5, hence the partial column and row. The one row
  // with 2048 x 1536 halves exactly, to 1024 x 768, and so covers the case without a partial edge.
  int width, height;  // as stored: 2049 x 1537 decodes at 4/8 with a partial last column and row
  // Given for the frame and not for the stored axes. By the portrait rule told above kRecorded,
  // the 2048 x 1536 picture with orientation 6 stands 1536 x 2048 and comes out at 480 x 640 for a
  // target of 640: its long side takes the 640.
  int targetWidth;
  // One hash for all kernel sets: there is no field for the set, so a set that rounds differently
  // has no row of its own to be recorded in and fails.
  std::uint64_t hash;
};

// Seven rows, each converted once with every runnable kernel set. Gamma, saturation and quality
// are not in the table because the test turns them on for every row; changing those settings in
// the test means recording all seven hashes again.
constexpr RecordedTurnedFile kRecordedTurned[] = {
    {6, 2049, 1537, 800, 0x455bd7879d8343bfull}, {6, 2049, 1537, 320, 0x999c914ba52f5ec4ull},
    {8, 2049, 1537, 800, 0x164c4fcc855d2c93ull}, {8, 2049, 1537, 320, 0x0a909a3355f0a43dull},
    {3, 2049, 1537, 800, 0x3c6e45da046f1c9bull}, {5, 2049, 1537, 640, 0x62303d3acc6969ffull},
    {6, 2048, 1536, 640, 0xd69899ddaf25d5c6ull},
};

// For each row a JPEG is made in memory with its orientation in an EXIF block, written to the
// temporary folder, and then prepared, written and hashed once for each kernel set. The options
// are built once per row, outside the inner loop, so the kernels are the only thing that differs
// between the passes over one source.
TEST(OutputOfTurnedPictures, EveryByteAsRecordedWithEveryKernelSet) {
  test::TempFolder folder;
  WorkBuffers buffers;
  // Room for the largest picture in kRecordedTurned: 2049 x 1537 is 3,149,313, and the 2048 x 1536
  // row needs only 3,145,728. A larger row needs a larger number here. The buffers serve every row
  // and pass, so the hashes also show that nothing left over from an earlier picture gets into a
  // later one.
  ASSERT_TRUE(buffers.Allocate(2049 * 1537));
  // Collects what PreparePicture and WritePicture would show to the user, over the whole test.
  // Nothing is checked until the end, where one message from any of the conversions is enough to
  // fail.
  test::RecordingWindowSystem messages;
  NoProgress progress;
  LinuxFileSystem files;
  // A constant, not the source's file time, so that PreparePicture is given the same date on every
  // run although the source was written a moment ago. The year is kept modulo 100, as
  // ToPictureDate gives it: 97 stands for 1997, and the rest is 13 August, 13:05:09.
  const PictureDate date{97, 8, 13, 13, 5, 9};
  // Numbers the rows, to keep file names apart. It goes up once per row and not once per output,
  // because all kernel sets read the same source.
  int n = 0;
  for (const RecordedTurnedFile& recorded : kRecordedTurned) {
    // A fresh block for each row. Declared outside the loop, it would gather one orientation field
    // per row, and the later pictures would carry several.
    test::ExifBlockContent exif;
    // The field is built with the block's own byte order, exif.order, so that its value is stored
    // the same way round as the rest of the block. The tag holds a 16-bit SHORT, hence the cast
    // from the table's int.
    exif.ifd0.push_back(test::ShortField(exif.order, test::tiff_tag::kOrientation,
                                         static_cast<std::uint16_t>(recorded.orientation)));
    const std::string source = folder / ("source" + std::to_string(n) + ".jpg");
    // The gradient is encoded at its stored size and gets one APP1 segment (marker 0xE1), whose
    // payload is the six-byte EXIF signature followed by the block. The explicit length 6 is
    // needed: the string constructor without a length stops at the first zero byte and would give
    // only the four letters "Exif". The pixels themselves are not turned; only the tag says how
    // they should stand.
    ASSERT_TRUE(test::WriteBytes(
        source, test::WithHeadSegments(
                    test::EncodeTestJpeg(recorded.width, recorded.height, test::GradientPixel),
                    {test::JpegSegment(0xE1, test::SegmentPayload(std::string("Exif\0\0", 6),
                                                                  test::MakeExifBlock(exif)))})));
    // Gamma is given twice in different forms: as numbers here for the calculation and as texts
    // further down for CommentTexts. Nothing in the test ties the two together, so a change of 1.2
    // must be made in "1.20" as well.
    PrepareOptions prepare;
    prepare.doGamma = true;
    prepare.gammaRed = 1.2;
    prepare.gammaGreen = 1.0;
    prepare.gammaBlue = 0.95;
    prepare.doResize = true;
    prepare.targetWidth = recorded.targetWidth;
    // Makes the orientation tag count. The check of uprighted below relies on it. keepExif stays
    // at its default here, unlike in OutputOfTheFirstCameras, where it is turned on for both
    // halves of the conversion.
    prepare.autoRotate = true;
    WriteOptions write;
    // The write half has its own gamma flag, which must match prepare.doGamma. Numeric values for
    // saturation and quality are not set: the conversion uses what WriteOptions and its other
    // inputs hold by default, and the hashes depend on those defaults too.
    write.doGamma = write.doSaido = write.doQuality = true;
    // The texts are fixed strings, so what they add to an output is the same on every run. Only
    // red, blue, saturation and quality are filled in; green keeps the default of ListTexts.
    ListTexts texts;
    texts.red = "1.20";
    texts.blue = "0.95";
    texts.saturation = "1.50";
    texts.quality = "95";
    // The three flags stand for gamma, saturation and quality, in the same order as in the other
    // test. They are written out as true because this test turns all three on; turning one off
    // above means changing it here as well.
    write.texts = CommentTexts(texts, true, true, true);
    // Runs over the sets that RunnableResampleKernels returns. If one set fails and the others
    // pass, the fault lies in that set; if all of them fail for a row, the change is in code they
    // share, such as decoding, turning or encoding.
    for (const ResampleKernels& kernels : RunnableResampleKernels()) {
      // Must come before PreparePicture, which receives the resize options and these buffers. The
      // choice lives in the scaler inside the buffers and lasts until the next UseKernels, so
      // without this call each pass would repeat the set of the one before and prove nothing about
      // its own.
      buffers.scaler.UseKernels(kernels);
      // The source is read and decoded again on each pass. PreparePicture and WritePicture share
      // the buffers, and the loop keeps them in pairs: each picture is written before the next one
      // is prepared.
      const std::optional<PreparedPicture> prepared =
          PreparePicture(source, date, prepare, buffers, messages, progress, {});
      // An ASSERT, because the lines below dereference the optional, which is undefined when it is
      // empty. A failure leaves the test function at once, so the remaining rows and kernel sets
      // are not tried.
      ASSERT_TRUE(prepared);
      // Shows that the turn itself took place. If the tag were not read, the hash would differ
      // too, but only this line would say why. As an EXPECT it lets the hash check run as well.
      EXPECT_TRUE(prepared->uprighted);
      // Row number and set name together make each output's name unique, so a hash is never taken
      // from a file that another pass wrote. The sources begin with "source" and the outputs with
      // a digit, so the two kinds cannot meet in the folder.
      const std::string output = folder / (std::to_string(n) + kernels.name + ".jpg");
      // Any result but Failed is accepted here; whether the right bytes were written is left to
      // the hash. The file must exist before it is read back, hence the ASSERT.
      ASSERT_NE(WritePicture(*prepared, output, write, buffers, files, messages, {}),
                WriteResult::Failed);
      // The file is read back from disk, so the check covers what was really stored. Being an
      // EXPECT, it goes on after a mismatch, and one run lists every set and row that differs.
      EXPECT_EQ(Fnv1a(test::ReadBytes(output)), recorded.hash)
          << kernels.name << ": orientation " << recorded.orientation << ", " << recorded.width
          << " x " << recorded.height << " to " << recorded.targetWidth;
    }
    // Stands after the kernel loop on purpose: inside it, the passes over one source would count
    // as different rows, and the names would no longer tell which row an output came from.
    ++n;
  }
  buffers.scaler.UseKernels(BestResampleKernels());
  // A conversion can write the right bytes and still show a message; this catches that, over all
  // rows and kernel sets.
  EXPECT_TRUE(messages.messages.empty());
}

// Each row of kRecorded is one full conversion of a stored test picture: its flags are spread over
// PrepareOptions and WriteOptions, the picture is prepared and written to the temporary folder,
// and the output's hash is compared. No kernel set is chosen here, so the scaler runs with the one
// it starts with; the comparison between sets belongs to the test above.
TEST(OutputOfTheFirstCameras, EveryByteAsRecordedWithTheNewOptionsOn) {
  test::TempFolder folder;
  WorkBuffers buffers;
  // 786,432 is 1024 x 768, the largest size in the table; photo-960x640.jpg needs 614,400. A
  // picture with more pixels in kRecorded needs a larger number here.
  ASSERT_TRUE(buffers.Allocate(786432));
  test::RecordingWindowSystem messages;
  NoProgress progress;
  LinuxFileSystem files;
  const PictureDate date{97, 8, 13, 13, 5, 9};
  int n = 0;
  for (const RecordedFile& recorded : kRecorded) {
    const std::string name = recorded.picture;
    // The pictures are read where they lie under KOB_TEST_DATA and are not copied; outputs go to
    // the temporary folder instead. The std::string around the macro is needed because two plain
    // character pointers cannot be joined with +.
    const std::string source = std::string(KOB_TEST_DATA) +
                               (name.starts_with("photo") ? "/photos/" : "/corpus/") + name;
    PrepareOptions prepare;
    // Only the flag follows the row; the three gamma values below are set even when it is 0. The
    // rows without gamma therefore also show that the values have no effect while the flag is off.
    prepare.doGamma = recorded.gamma != 0;
    prepare.gammaRed = 1.2;
    prepare.gammaGreen = 1.0;
    prepare.gammaBlue = 0.95;
    prepare.doResize = recorded.targetWidth != 0;
    // With a table width of 0 the 640 is only a filler, since doResize is false then. Should it be
    // acted on all the same, the table shows it: photo-1024x768.jpg without corrections is
    // 0x0b539efc4243da4e at 0 and 0x7690eb71ce48cbf0 at 640.
    prepare.targetWidth = recorded.targetWidth != 0 ? recorded.targetWidth : 640;
    // Turned on for every row, together with keepExif, although the pictures have no EXIF. With
    // these two off the test could still pass, but it would no longer show that they leave such
    // pictures alone.
    prepare.autoRotate = true;
    prepare.keepExif = true;
    const std::optional<PreparedPicture> prepared =
        PreparePicture(source, date, prepare, buffers, messages, progress, {});
    // Stops at the first picture that cannot be prepared, since the optional is dereferenced
    // below. A wrong KOB_TEST_DATA or an absent picture shows up here, with the picture's name.
    ASSERT_TRUE(prepared) << name;

    WriteOptions write;
    // Taken from the same field as prepare.doGamma, so the two cannot drift apart within a row.
    write.doGamma = recorded.gamma != 0;
    write.doSaido = recorded.saturation != 0;
    write.doQuality = recorded.quality != 0;
    // Keeping EXIF is asked for in both option sets, here and in prepare; setting only one would
    // leave the other half of the conversion at its default.
    write.keepExif = true;
    // All five texts are filled in for each row, whatever its flags are. The strings keep two
    // decimals ("1.00", not "1"), and a different spelling is a different text to CommentTexts
    // even where the number is equal.
    ListTexts texts;
    texts.red = "1.20";
    texts.green = "1.00";
    texts.blue = "0.95";
    texts.saturation = "1.50";
    texts.quality = "95";
    // The flags are read back from write and not from the row, so the texts and the corrections
    // done while writing are governed by the same three values.
    write.texts = CommentTexts(texts, write.doGamma, write.doSaido, write.doQuality);
    // There is one output per row here, so the counter goes up in the name itself: 0.jpg for the
    // first row, 439.jpg for the last.
    const std::string output = folder / (std::to_string(n++) + ".jpg");
    ASSERT_NE(WritePicture(*prepared, output, write, buffers, files, messages, {}),
              WriteResult::Failed);
    // The message spells out the row's picture and settings, which together identify it in the
    // table. Googletest prints the two hashes in decimal while the table holds them in
    // hexadecimal, so a printed value must be converted before it is searched for there. The loop
    // goes on after a mismatch, and the pattern of failing rows narrows the cause: rows with a
    // width above 0 alone point to the reduction, for instance.
    EXPECT_EQ(Fnv1a(test::ReadBytes(output)), recorded.hash)
        << name << " gamma " << recorded.gamma << " saturation " << recorded.saturation
        << " width " << recorded.targetWidth << " quality " << recorded.quality;
  }
  // Checked once for all 440 conversions: ordinary pictures must go through without a word to the
  // user. It is not reached when one of the ASSERTs above has ended the test.
  EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace kob
