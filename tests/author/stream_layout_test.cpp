// Laying out sequences, labels and commands on the disc.
#include "author/mastering/stream_layout.hpp"

#include <gtest/gtest.h>

namespace marvex::test {
namespace {

using namespace author;

// The LBA a player decodes from three destination bytes.
std::uint32_t decode_destination(const std::uint8_t* bytes)
{
    return bytes[0] * 4500u + bytes[1] * 75u + bytes[2] * 5u - 150u;
}

TEST(StreamLayout, DestinationBytesAddressTheLba)
{
    EXPECT_EQ(encode_destination(4365), (std::array<std::uint8_t, 3>{1, 0, 3}));
    EXPECT_EQ(encode_destination(0), (std::array<std::uint8_t, 3>{0, 2, 0}));
    for (std::uint32_t lba = 0; lba < 300000; lba += 5) {
        const auto bytes = encode_destination(lba);
        ASSERT_EQ(decode_destination(bytes.data()), lba);
        ASSERT_LT(bytes[1], 60);
        ASSERT_LT(bytes[2], 15);
    }
}

TEST(StreamLayout, PictureSectorsHoldThePacket)
{
    EXPECT_EQ(picture_capacity(1), 0u); // a closing sector alone is ignored by a player
    EXPECT_EQ(picture_capacity(2), 2047u + 2013u);
    EXPECT_EQ(picture_sectors(1358), 2u);
    EXPECT_EQ(picture_capacity(6), 5 * 2047u + 2013u);
    for (std::size_t bytes = 1; bytes < 30000; ++bytes) {
        const std::size_t n = picture_sectors(bytes);
        ASSERT_GE(picture_capacity(n), bytes) << bytes;
        ASSERT_LT(picture_capacity(n - 1), bytes) << bytes;
    }
}

// Ten pictures a second beside mono 37,800 Hz sound (one sector in 8): each picture owns 7 or 8
// positions, the sound's positions are not counted in its budget.
TEST(StreamLayout, SequencePlanSharesSectorsBetweenPicturesAndSound)
{
    auto plan = plan_sequence(10, 10.0, 10, 8, 0);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    EXPECT_EQ(plan->length, 80u); // the sound's 10 sectors outlast the pictures' 75
    ASSERT_EQ(plan->slot_start.size(), 10u);
    EXPECT_EQ(plan->slot_start[1], 7u);
    EXPECT_EQ(plan->slot_start[2], 15u);
    // Slot 0 is positions 0 to 6 with sound at 0: six video sectors.
    EXPECT_EQ(plan->budget[0], picture_capacity(6));
    // The last slot runs to the end of the sequence: positions 67 to 79, sound at 72.
    EXPECT_EQ(plan->budget[9], picture_capacity(12));

    auto still = plan_sequence(1, 0.5, 0, 8, 0);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->length, 150u);
}

TEST(StreamLayout, SequencePlanRefusesImpossibleRates)
{
    EXPECT_EQ(plan_sequence(0, 10.0, 0, 8, 0).error(), "a sequence needs at least one picture");
    EXPECT_EQ(plan_sequence(3, 0.0, 0, 8, 0).error(), "picture rate 0 is outside 0 to 30 pictures per second");
    EXPECT_EQ(plan_sequence(3, 31.0, 0, 8, 0).error(), "picture rate 31 is outside 0 to 30 pictures per second");
}

TEST(StreamLayout, LabelsLandOnAddressableSectorsAndCommandsPointAtThem)
{
    StreamBuilder builder;
    ASSERT_TRUE(builder.add_label("start").has_value());
    builder.add_command(CommandCode::SetTimeout, {std::string("start")});
    ASSERT_TRUE(builder.add_label("later").has_value());
    builder.add_command(CommandCode::Choice, {std::nullopt, std::string("start"), std::nullopt, std::nullopt,
                                              std::nullopt, std::string("later"), std::nullopt});
    EXPECT_FALSE(builder.add_label("start").has_value());

    const auto start = builder.label_lba("start");
    const auto later = builder.label_lba("later");
    ASSERT_TRUE(start && later);
    EXPECT_EQ(*start % 5, 0u);
    EXPECT_EQ(*later % 5, 0u);
    EXPECT_GT(*later, *start);

    auto disc = builder.master();
    ASSERT_TRUE(disc.has_value()) << disc.error();
    const RawSector& timeout = (*disc)[*start];
    EXPECT_EQ(timeout[24], 0xF2);
    EXPECT_EQ(timeout[25], 0x80);
    EXPECT_EQ(timeout[18] & kSubmodeEndOfRecord, kSubmodeEndOfRecord);
    EXPECT_EQ(decode_destination(&timeout[24 + 3]), *start);
    const RawSector& choice = (*disc)[*later];
    EXPECT_EQ(choice[25], 0x44);
    EXPECT_EQ(decode_destination(&choice[24 + 3 + 4]), *start);  // up
    EXPECT_EQ(decode_destination(&choice[24 + 3 + 20]), *later); // a
    EXPECT_EQ(choice[24 + 3], 0);                                // start: no destination
    // The disc ends with the end-of-file sector.
    const RawSector& last = disc->back();
    EXPECT_EQ(last[16], 1);
    EXPECT_EQ(last[18], 0x89);
}

TEST(StreamLayout, UnknownLabelFailsMastering)
{
    StreamBuilder builder;
    builder.add_command(CommandCode::Jump, {std::string("nowhere")});
    EXPECT_EQ(builder.master().error(), "unknown label nowhere");
}

} // namespace
} // namespace marvex::test
