#include <gtest/gtest.h>

#include <cstring>

#include "host/owned_sample_batch.h"
#include "tests/support/samples.h"

namespace {

// A record whose reserved bytes are not all 0, so that the copy shows it
// keeps them.
HuxSample MarkedSample(int32_t sensor, float value)
{
    HuxSample sample = huxtest::MakeSample(sensor, CDateTime(2010, 6, 1, 8, 5, 0), value);
    std::memset(sample.reserved4, 0xAB, sizeof sample.reserved4);
    return sample;
}

TEST(SampleBatch, DeepCopyKeepsEveryRecordByteAndNotTheText)
{
    OwnedSampleBatch host(1204, 0, CDateTime(2010, 6, 1, 8, 5, 0));
    host.Append(MarkedSample(1, 12.5f));
    host.Append(MarkedSample(2, 3.1f));
    host.batch().text = "host text";
    host.batch().reserved = 99;

    OwnedSampleBatch copy(host.batch());
    ASSERT_EQ(SampleCount(copy.batch()), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::memcmp(&SampleAt(copy.batch(), i), &SampleAt(host.batch(), i), sizeof(HuxSample)), 0);
        EXPECT_NE(&SampleAt(copy.batch(), i), &SampleAt(host.batch(), i)) << "records are copies";
    }
    EXPECT_EQ(copy.batch().rtuId, 1204);
    EXPECT_EQ(copy.batch().time, host.batch().time);
    // The packed batch leaves text unaligned on 64-bit: read it by value
    // rather than bind a reference to it.
    const char* const text = copy.batch().text;
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(copy.batch().reserved, 0);
}

TEST(SampleBatch, ANegativeCountOrMissingArrayReadsAsEmpty)
{
    HuxSampleBatch batch{};
    batch.samples.count = 3;
    EXPECT_EQ(SampleCount(batch), 0);
    OwnedSampleBatch owned(1, 0, CDateTime());
    owned.batch().samples.count = -1;
    EXPECT_EQ(SampleCount(owned.batch()), 0);
}

}  // namespace
