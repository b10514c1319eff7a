// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#pragma once

struct heif_context;

namespace kob {

// One thread for a picture among many converted side by side, one a processor; two for the one
// picture the user waits for: a stream coded in wavefronts (as encoders write them by default)
// then decodes two rows of blocks side by side. A 320 x 240 thumbnail has four rows of 64-pixel
// blocks, each waiting on two blocks of the row above: more threads find little to do.
enum class HevcThreads { One, Two };

// Makes libheif decode the HEVC images of context with FFmpeg's decoder (libavcodec), where
// libheif 1.15 has only libde265: FFmpeg's takes about 0.7 times libde265's time on one thread.
// HEVC decodes to the same samples in every conforming decoder. false when libheif refused to
// take the decoder.
bool UseFastHevcDecoder(heif_context* context, HevcThreads threads);

// How many pictures FFmpeg's decoder has decoded on the calling thread (libheif calls its
// decoder on the thread that asked for the image): which decoder served a decode.
long FastHevcPicturesDecodedOnThisThread();

}  // namespace kob
