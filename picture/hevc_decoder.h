// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

struct heif_context;

namespace kob {

// Makes libheif decode the HEVC images of context with FFmpeg's decoder (libavcodec) on two
// threads, where libheif 1.15 has only libde265: FFmpeg's takes about 0.7 times libde265's time
// on one thread, and a stream coded in wavefronts (as encoders write them by default) decodes
// two rows of blocks side by side. HEVC decodes to the same samples in every conforming decoder.
// For the one picture the user waits for; pictures converted side by side have a thread each.
// false when libheif refused to take the decoder.
bool UseFastHevcDecoder(heif_context* context);

// How many pictures FFmpeg's decoder has decoded on the calling thread (libheif calls its
// decoder on the thread that asked for the image): which decoder served a decode.
long FastHevcPicturesDecodedOnThisThread();

}  // namespace kob
