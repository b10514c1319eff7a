// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The KOB authors
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "picture/xmp_metadata.h"

namespace kob {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The length is passed explicitly because the identifier ends in a NUL that belongs to it: 28
// characters plus the NUL make 29. Built from the literal alone, the string would stop before the
// NUL.
const std::string kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);

// A phone's packet: turned by its orientation, with its size, where it was taken, and a pointer
// to an extended packet.
const std::string kPacket = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about=""
    xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/"
    xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/"
    xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"
    xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/"
    xmlns:xmpNote="http://ns.adobe.com/xmp/note/"
    xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    tiff:Orientation="6"
    exif:PixelXDimension="4032"
    exif:PixelYDimension="3024"
    exif:GPSLatitude="35,41.0N"
    exif:GPSLongitude="139,41.0E"
    photoshop:City="Tokyo"
    photoshop:State="Tokyo"
    photoshop:Country="Japan"
    Iptc4xmpCore:Location="Shibuya"
    xmpNote:HasExtendedXMP="0123456789ABCDEF0123456789ABCDEF"
    xmp:CreatorTool="KOB Camera 1.0">
   <Iptc4xmpExt:LocationShown>
    <rdf:Bag>
     <rdf:li rdf:parseType="Resource"><Iptc4xmpExt:City>Tokyo</Iptc4xmpExt:City></rdf:li>
    </rdf:Bag>
   </Iptc4xmpExt:LocationShown>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";

// Puts the identifier in front of the packet, the form MakeKeptXmp takes here. Copying by
// iterators carries the NUL across as an ordinary byte.
Bytes Payload(const std::string& packet) {
  Bytes payload(kXmpId.begin(), kXmpId.end());
  payload.insert(payload.end(), packet.begin(), packet.end());
  return payload;
}

// Undoes Payload: checks the identifier and returns the text after it. A payload no longer than
// the identifier records a failure, with the reported problem, and gives an empty string.
std::string PacketOf(const KeptXmp& kept) {
  EXPECT_GT(kept.payload.size(), kXmpId.size()) << kept.problem;
  // EXPECT_GT records a failure but does not stop the function, so this return keeps the begin() +
  // 29 below from running past the end of a short payload.
  if (kept.payload.size() <= kXmpId.size()) return {};
  EXPECT_EQ(std::string(kept.payload.begin(), kept.payload.begin() + 29), kXmpId);
  return std::string(kept.payload.begin() + 29, kept.payload.end());
}

// A simple property of packet as an attribute or an element, whichever form the writer took.
bool HasValue(const std::string& packet, const std::string& name, const std::string& value) {
  // The match is exact text: tiff:Orientation with 1 is found as tiff:Orientation="1" or
  // <tiff:Orientation>1</tiff:Orientation>, but not with single quotes or spaces around the value.
  return packet.find(name + "=\"" + value + "\"") != std::string::npos ||
         packet.find("<" + name + ">" + value + "</" + name + ">") != std::string::npos;
}

// Searches the raw text, so it finds property names and values alike, at any depth. An empty
// packet mentions nothing; PacketOf has already failed the test in that case.
bool Mentions(const std::string& packet, const std::string& name) {
  return packet.find(name) != std::string::npos;
}

TEST(KeptXmp, ATurnedPictureGetsOrientation1ItsNewSizeAndNoPlace) {
  // The stored 4032 by 3024 picture with orientation 6 is upright at 3 to 4, hence 480 by 640. The
  // first flag says the pixels were turned, the second that the location is to be kept.
  const KeptXmp kept = MakeKeptXmp(Payload(kPacket), 480, 640, true, false);
  EXPECT_EQ(kept.problem, "");
  const std::string packet = PacketOf(kept);
  EXPECT_TRUE(HasValue(packet, "tiff:Orientation", "1")) << packet;
  EXPECT_TRUE(HasValue(packet, "exif:PixelXDimension", "480")) << packet;
  EXPECT_TRUE(HasValue(packet, "exif:PixelYDimension", "640")) << packet;
  EXPECT_TRUE(HasValue(packet, "xmp:CreatorTool", "KOB Camera 1.0")) << packet;
  // The bare values are listed beside the names, so a Tokyo left behind in the nested
  // LocationShown bag fails even if the property around it was renamed.
  for (const char* gone : {"GPSLatitude", "GPSLongitude", "photoshop:City", "photoshop:State",
                           "photoshop:Country", "Iptc4xmpCore:Location", "LocationShown",
                           "Tokyo", "Shibuya", "HasExtendedXMP"}) {
    EXPECT_FALSE(Mentions(packet, gone)) << gone << "\n" << packet;
  }
}

TEST(KeptXmp, WithTheLocationThePlaceStays) {
  const std::string packet = PacketOf(MakeKeptXmp(Payload(kPacket), 480, 640, false, true));
  EXPECT_TRUE(HasValue(packet, "tiff:Orientation", "6")) << packet;  // not turned: as it was
  EXPECT_TRUE(HasValue(packet, "photoshop:City", "Tokyo")) << packet;
  EXPECT_TRUE(HasValue(packet, "Iptc4xmpCore:Location", "Shibuya")) << packet;
  EXPECT_TRUE(Mentions(packet, "GPSLatitude")) << packet;
  EXPECT_TRUE(Mentions(packet, "LocationShown")) << packet;
  EXPECT_FALSE(Mentions(packet, "HasExtendedXMP")) << packet;  // the extension is never carried
}

// Nothing to change: the packet's bytes as they were, the writer's own form untouched.
TEST(KeptXmp, APacketThatNeedsNoChangeIsKeptAsItIs) {
  // It has no orientation, pixel size, place or extended pointer, so even a turned picture without
  // its location leaves nothing to edit.
  const std::string plain = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="3"/>
</rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>)";
  const KeptXmp kept = MakeKeptXmp(Payload(plain), 480, 640, true, false);
  EXPECT_EQ(kept.problem, "");
  // Compares every byte, identifier included, so writing the same properties out again in another
  // layout would fail.
  EXPECT_EQ(kept.payload, Payload(plain));
}

TEST(KeptXmp, APacketTheLibraryCannotReadIsLeftOutWithItsReason) {
  // One packet breaks off inside a tag, the other is not XML at all. Payload still adds a valid
  // identifier, so the packet itself is what gets rejected.
  for (const std::string& damaged :
       {std::string("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"), std::string("\xff\xfe<<<")}) {
    const KeptXmp kept = MakeKeptXmp(Payload(damaged), 480, 640, true, false);
    EXPECT_TRUE(kept.payload.empty());
    EXPECT_NE(kept.problem, "");
  }
  // With no bytes there is not even an identifier; only the empty result is required here, not a
  // reason.
  EXPECT_TRUE(MakeKeptXmp({}, 480, 640, true, false).payload.empty());
}

// The window's preview thread and kob-batch's workers edit packets at once.
TEST(KeptXmp, SeveralThreadsAtOnceGetTheSameResult) {
  // Made before any thread starts, as the reference for all 200 concurrent calls. The test shows
  // that they agree with it, not that its contents are right.
  const KeptXmp expected = MakeKeptXmp(Payload(kPacket), 480, 640, true, false);
  std::vector<std::thread> threads;
  // One counter per thread: each writes only its own element, so no lock is needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (MakeKeptXmp(Payload(kPacket), 480, 640, true, false).payload != expected.payload) {
          ++wrong[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  // Joining must come before wrong is read, and before the vector is destroyed, since destroying a
  // joinable std::thread ends the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kob
